#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "measure/formats/pdf/qpdf_headers.h"

#include "measure/formats/pdf/pdf_colour.h"

namespace tavo::pdf {

class PdfDocument;
struct DrawnImage;

// The largest stored row the reader takes, as the TIFF reader's row budget.
inline constexpr std::uint64_t kMaxRowBytes = 16u << 20;

// Who decodes an image's pixels: qpdf (LZW, run-length, ASCII hex and
// base-85, with their predictors, or none), zlib (Flate as the last filter,
// the filters before it qpdf's), libtiff (CCITT fax), OpenJPEG (JPEG 2000),
// the JPEG reader (DCT).
enum class Codec { Qpdf, Flate, Ccitt, Jpx, Dct };

// Flate's decode parameters: the predictor and the rows it works on.
struct FlateParameters {
    long long predictor = 1; // 1 none, 2 TIFF's, 10 .. 15 PNG's (each row says which)
    long long colours = 1;
    long long bits = 8;
    long long columns = 1;
};

struct CcittParameters {
    long long k = 0; // < 0 Group 4, 0 Group 3 one-dimensional, > 0 Group 3 mixed
    bool blackIs1 = false;
    bool encodedByteAlign = false;
    bool endOfLine = false;
    long long columns = 1728;
};

// An image as its dictionary describes it, checked to be measurable.
struct PdfImage {
    QPDFObjectHandle stream;
    std::int32_t width = 0;
    std::int32_t height = 0;
    Codec codec = Codec::Qpdf;
    // The filters before the codec's, which qpdf decodes (its own place in
    // the chain), and the codec's parameters.
    std::size_t codecAt = 0;
    CcittParameters ccitt;
    FlateParameters flate;
    int colourTransform = -1; // DCT: /ColorTransform 0 or 1; -1 when not given
    bool mask = false;            // an image mask, painting in maskColour
    std::uint32_t maskColour = 0; // 0xRRGGBB
    // The colour space and bits per component; a JPEG 2000 image may leave
    // either to its codestream.
    std::optional<ColourSpace> space;
    int bits = 0;
    std::vector<double> decode; // two values a component; empty: the default
};

// Reads the drawn image's dictionary. Throws Error: "Bitmap image is not valid
// (...)" for a broken dictionary, "Bitmap image is too big to measure (...)"
// past 2^31 - 1 pixels or rows longer than kMaxRowBytes, and a message naming
// what cannot be measured: "PDF images in <CMYK, DeviceN, Separation, Lab>
// colours cannot be measured", "PDF images in JBIG2 compression cannot be
// measured", "PDF image masks painted in <a pattern, ...> cannot be measured".
PdfImage ReadPdfImage(PdfDocument& document, const DrawnImage& drawn);

// The codec's input: the stream as stored (decrypted), the filters before the
// codec's decoded by qpdf, piece by piece into take (see PipeStream).
void PipeCoded(PdfDocument& document, const PdfImage& image,
               const std::function<bool(const unsigned char*, std::size_t)>& take);

// The same, whole: at most kMaxCodedBytes, else Error "Bitmap image is too big
// to measure".
inline constexpr std::size_t kMaxCodedBytes = 256u << 20;
std::string CodedBytes(PdfDocument& document, const PdfImage& image);

} // namespace tavo::pdf
