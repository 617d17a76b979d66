#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "measure/errors/error.h"
#include "measure/pixels/packed_rows.h"

namespace tavo {
class ByteSource;
}

// The PDF reader, on qpdf: a document is one sheet per page, as a multi-page
// TIFF is, and the sheet of a page is the one scanned image the page draws,
// at the image's own pixel size, whatever its place and scale on the page.
// Nothing is rendered or resampled: the image's pixels are decoded in rows
// (Flate, LZW, run-length and the ASCII filters by qpdf, CCITT fax by libtiff
// through the TIFF reader, JPEG 2000 by OpenJPEG, DCT by the JPEG reader) and
// counted as the scanner wrote them. A page whose image cannot be measured is
// refused on its own; the document's other pages are measured.
namespace tavo::pdf {

// A pass's progress (PassProgress) counts the image's rows behind it.
// Gets the rows top to bottom: y, and width colours 0xRRGGBB (or kPastTable).
using RowVisitor = ColourRowVisitor;

// Pages read before a document is taken as hostile, as the TIFF reader's
// image directories: the page tree is walked no further.
inline constexpr std::size_t kMaxPages = 10000;

struct PdfPage {
    std::int32_t number = 1; // 1 .. the document's pages
    bool named = false;      // messages name the page: the document has several
    // The page object, as the document's cross-reference table knows it.
    int object = 0;
    int generation = 0;
    // The image's size in pixels, and how densely its placement sets them on
    // the page: pixels per inch along its rows and along its columns.
    std::int32_t width = 0;
    std::int32_t height = 0;
    double pixelsPerInchAcross = 0;
    double pixelsPerInchDown = 0;
    // Why the page cannot be measured (what the count then throws); none
    // when it can.
    std::optional<Error> refusal;
};

struct PdfLayout {
    std::vector<PdfPage> pages; // at least one
};

// Opens the document, walks its page tree and reads every page's contents
// for the image it draws (its pixels are not read). Throws Error for the
// document as a whole: "PDF document is protected by a password", "PDF
// document has more than 10000 pages", "Bitmap image is not valid (<qpdf's
// reason>)" when qpdf cannot open it or its page tree is broken, "Stream read
// error" when the file shrank. A page that cannot be measured gets its
// refusal (see pdf_content.h and pdf_image.h for the texts), "(page k)" added
// in a document of several pages.
PdfLayout ReadPdfLayout(const ByteSource& file);

// The same, read once for a file in the same state (the same file, length and
// change times): the pages of a document are loaded one by one, and each would
// otherwise read every page's contents again. A file changed since is read
// anew; a page that no longer matches fails when its rows are read.
PdfLayout KeptPdfLayout(const ByteSource& file);

// The black pixels of one page's image, in one pass over its rows. Throws the
// page's refusal, and Error as the layout does for what its pixels show:
// damage (a stream cut short or damaged is "Bitmap image is not valid
// (<reason>)", never a partly blank page) or a form found only in the
// codestream (a JPEG 2000 image's CMYK).
std::uint64_t CountBlackInPdfPage(const ByteSource& file, const PdfPage& page,
                                  const PassProgress& progress);

// The page's rows for a viewer, top row first: a pixel is colour 0 exactly
// when the count counts it.
void DecodePdfPageRows(const ByteSource& file, const PdfPage& page, const RowVisitor& visit);

// The window's rows for a viewer, top row first, each whole as stored (the
// caller takes the window's columns). Rows above the window are decoded and
// passed over, the decoding stops after its last row (a window down to the
// image's last row reads the image's data to its end, as the count does). Memory: a row (a band
// of rows or tiles for JPEG 2000) and the decoder's own.
void DecodePdfPageRegion(const ByteSource& file, const PdfPage& page, const Region& window,
                         const PackedRowVisitor& visit);

// A DCT page's JPEG file, the bytes the JPEG reader is to decode. Throws Error
// as the count does, and for a page whose image is not DCT.
std::unique_ptr<ByteSource> PdfPageJpegFile(const ByteSource& file, const PdfPage& page);

// The JPEG file of a page whose lumas are that JPEG's grey decoding: a DCT
// image in grey or RGB colours, with the default /Decode, that is no mask.
// None for every other page (its lumas are those of its colours). Throws as
// PdfPageJpegFile does.
std::unique_ptr<ByteSource> PdfPageLumaJpeg(const ByteSource& file, const PdfPage& page);

} // namespace tavo::pdf
