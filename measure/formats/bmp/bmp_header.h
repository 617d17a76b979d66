#pragma once

#include <cstdint>

#include "measure/formats/bmp/bmp_format.h"

namespace tavo {
class ByteSource;
}

namespace tavo::bmp {

enum class Encoding {
    Plain, // rows of pixels, each padded to 4 bytes
    Rle8,  // run-length coded, 8-bit indices
    Rle4,  // run-length coded, 4-bit indices
};

// Everything the passes over the pixels need, read from the headers and checked
// against the file's real length.
struct BmpLayout {
    std::int32_t width = 0;  // >= 0
    std::int32_t height = 0; // >= 0; width * height fits a 32-bit signed integer
    bool topDown = false;    // the first stored row is the top row
    Encoding encoding = Encoding::Plain;
    PixelFormat format;
    std::uint64_t dataOffset = 0; // first byte of the pixel data
    std::uint64_t dataEnd = 0;    // one past the last byte the pixel data may use (<= file size)
    std::uint64_t rowStride = 0;  // plain rows: bytes per stored row, padding included
};

// Reads the file header, the information header, the masks and the colour
// table of a non-empty file. Throws Error with
// - "Stream read error" for a file shorter than the 14-byte file header,
// - "Bitmap image is not valid" for any damage: a missing "BM", an unknown
//   header size, bit count or compression, a plane count other than 1,
//   impossible sizes, bad masks, tables or offsets outside the file, and plain
//   pixel data that the file does not hold in full,
// - BitmapTooBig for a sound header whose pixel total does not fit 32 bits.
BmpLayout ReadBmpLayout(const ByteSource& source);

// Throws Error("Bitmap image is not valid"): the reader's one word for damage.
[[noreturn]] void Damaged();

} // namespace tavo::bmp
