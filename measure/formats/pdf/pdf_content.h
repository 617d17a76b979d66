#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "measure/formats/pdf/qpdf_headers.h"

#include "measure/formats/pdf/pdf_geometry.h"

namespace tavo::pdf {

class PdfDocument;

// The contents a page may have read for it, its forms' included (each time
// one is drawn): far beyond a scan with its text layer.
inline constexpr std::size_t kMaxContentBytes = 16u << 20;
// How deeply forms may draw forms, and graphics states be saved (`q`).
inline constexpr int kMaxFormDepth = 16;
inline constexpr std::size_t kMaxSavedStates = 256;

// The colour `g`, `rg`, `k`, `sc` or `scn` set for filling: an image mask
// paints in it. Known as 0xRRGGBB (0 is pure black), or only by its space's
// name (a pattern, a Separation, ...).
struct FillColour {
    bool known = true;
    std::uint32_t colour = 0; // the initial fill colour is black
    std::string space;
};

// The one image a page draws.
struct DrawnImage {
    QPDFObjectHandle stream;    // an image XObject, or a stream made of an inline image
    QPDFObjectHandle resources; // those in effect where it is drawn
    Matrix placement;           // the image's unit square onto the page
    FillColour fill;            // the fill colour it is drawn with
    double userUnit = 1;        // the page's unit, in 1/72 inch
};

// Reads the page's contents (its forms' too) with qpdf's parser and finds the
// image it draws: image XObjects (`Do`, in forms too) and inline images count,
// text (visible or not), paths and shadings do not. Throws Error when the page
// is not one whole scanned image:
//   "PDF page holds no scanned image"            no image drawn,
//   "PDF page holds more than one image"         two or more drawn,
//   "PDF page shows only part of its image"      the image's placement reaches
//       outside the page's crop box (by more than a point or half a pixel), or
//       a clip cuts it: clipping paths count when each is one convex outline
//       of straight lines holding the image; any other clip (curves, several
//       outlines, text) is taken as cutting it,
// and for damage "Bitmap image is not valid (...)": every content stream it
// reads must decode and parse without a warning.
DrawnImage FindPageImage(PdfDocument& document, QPDFObjectHandle page);

} // namespace tavo::pdf
