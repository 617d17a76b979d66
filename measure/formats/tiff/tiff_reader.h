#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>
#include <vector>

#include "measure/pixels/packed_rows.h"

namespace tavo {
class ByteSource;
}

// The TIFF reader, on libtiff. A file holds one sheet per page: each image
// directory in order, less the reduced-resolution copies (thumbnails). Pages
// are bilevel (either photometric sense), grey of 2 to 16 bits, palette of 1
// to 8 bits, RGB of 1 to 16 bits (YCbCr in JPEG, as libtiff turns it into
// RGB), with or without alpha, the samples of a pixel side by side or in
// separate planes, in any compression libtiff decodes; rows are read one at a
// time (strips) or one band of tiles at a time, never a whole page.
namespace tavo::tiff {

// A pass's progress (PassProgress) counts the page's rows behind it.
// Gets the rows top to bottom: y, and width colours 0xRRGGBB (or kPastTable).
using RowVisitor = ColourRowVisitor;

struct TiffPage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint64_t directoryOffset = 0; // where the page's image directory starts
    // The decoding work the page may take: its part of its document's (see
    // decode_budget.h).
    std::uint64_t workAllowed = 0;
};

struct TiffLayout {
    std::vector<TiffPage> pages; // at least one
};

// Image directories read before a file is taken as hostile.
inline constexpr std::size_t kMaxDirectories = 10000;

// Reads every image directory and checks that each page can be measured.
// Every directory must end inside the file, and no two pages may share their
// strips or tiles. libtiff's warnings about damage (a colour map cut short, a
// tag of the wrong size, ...) fail the page; those about what is merely odd (a
// tag it does not know, old-style LZW codes, ...) do not.
// Throws Error: "Bitmap image is not valid (<what libtiff found>)" for damage,
// a message naming the form for what is sound but not measurable (CMYK, ...),
// "Bitmap image is too big to measure (...)" past 2^31 - 1 pixels a page, and
// "Stream read error" when the file shrank since it was opened.
TiffLayout ReadTiffLayout(const ByteSource& file);

// The same, read once for a file in the same state (the same file, length and
// change times): the pages of a document are loaded one by one, and each would
// otherwise walk the directory chain again. A file changed since is read anew;
// a page whose directory no longer matches fails when its rows are read.
TiffLayout KeptTiffLayout(const ByteSource& file);

// The black pixels of one page, in one pass over its rows.
// Throws Error as the layout does for damage found in the pixel data; a
// truncated or undecodable strip is an error, never blank paper.
std::uint64_t CountBlackInPage(const ByteSource& file, const TiffPage& page,
                               const PassProgress& progress);
// The same count, each row also handed to tap as the count reads it.
std::uint64_t CountBlackInPage(const ByteSource& file, const TiffPage& page,
                               const PassProgress& progress, const CountedRowTap& tap);

// The page's rows for a viewer, top row first: a pixel is colour 0 exactly
// when the count counts it. Memory: a row of colours and the decoder's own.
void DecodePageRows(const ByteSource& file, const TiffPage& page, const RowVisitor& visit);

// The window's rows for a viewer, top row first, each whole as stored (the
// caller takes the window's columns). Rows above the window are decoded and
// passed over, the decoding stops after its last row, or as soon as stop is
// requested (it then returns, with the rows so far). Memory: a row of the file
// as stored and the decoder's own.
void DecodePageRegion(const ByteSource& file, const TiffPage& page, const Region& window,
                      const PackedRowVisitor& visit, std::stop_token stop = {});

} // namespace tavo::tiff
