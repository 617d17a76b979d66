#pragma once

#include <cstdint>

#include "bmp_header.h"

namespace tavo {
class ReadBuffer;
class SheetFile;
}

namespace tavo::bmp {

// Where a run-length pass stands between two codes: the next code's offset in
// the file and the pixel it writes next. Rows are in stored order (row 0 is the
// bottom row); x == width means "at the end of the row".
struct RlePosition {
    std::uint64_t offset = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// Receives what the codes write. Pixels it is never told about hold no colour.
class RleSink {
public:
    virtual ~RleSink() = default;

    // count (>= 1) pixels from (x, y) on. 8 bits: all of index `indices`;
    // 4 bits: its high nibble, its low nibble, the high one again, and so on.
    virtual void Fill(std::int32_t x, std::int32_t y, std::uint32_t count,
                      std::uint8_t indices) = 0;
    // count (>= 3) pixels from (x, y) on, as stored: one index per byte with 8
    // bits, two per byte (high nibble first) with 4 bits.
    virtual void Literal(std::int32_t x, std::int32_t y, const std::uint8_t* bytes,
                         std::uint32_t count) = 0;
    // The pass moved to another row (end of line or delta), now at `at`.
    virtual void RowChanged(const RlePosition& at) { (void)at; }
};

// Decodes the run-length codes of an Rle8 or Rle4 layout from `from` on, until
// the end-of-bitmap code, until the data ends after the last pixel, or until
// the pass reaches row `stopRow` (a sink that wants only some rows; codes
// after the last row are never read, as nothing there could be written).
// Throws Error("Bitmap image is not valid") for a run, a literal or a delta
// that passes the end of its row or the image, and data that ends before the
// image does.
void DecodeRle(const SheetFile& file, const BmpLayout& layout, ReadBuffer& buffer,
               RlePosition from, std::int32_t stopRow, RleSink& sink);

} // namespace tavo::bmp
