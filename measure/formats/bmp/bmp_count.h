#pragma once

#include <cstdint>
#include <functional>

#include "measure/formats/bmp/bmp_header.h"
#include "measure/pixels/region.h"

namespace tavo {
class ByteSource;
}

namespace tavo::bmp {

// A pass's progress (PassProgress) counts the bytes of pixel data behind it.

// Counts the black pixels of a bitmap in one pass over its pixel data, read
// in large chunks into one reused buffer; memory does not grow with the sheet.
// Throws Error for damage the header could not show (run-length codes) and
// "Stream read error" when the source lacks bytes the layout
// promised (a file that shrank since it was opened).
std::uint64_t CountBlackInBitmap(const ByteSource& source, const BmpLayout& layout,
                                 const PassProgress& progress);

// The same count of a bitmap of plain rows, each stretch of stored pixels
// also handed to tap as the count reads it: from a whole pixel at a byte
// boundary, `pixels` of them (a row, several rows without padding, or a
// piece of a long row).
using PixelTap = std::function<void(const std::uint8_t* bytes, std::uint64_t pixels)>;
std::uint64_t CountBlackInPlainRows(const ByteSource& source, const BmpLayout& layout,
                                    const PassProgress& progress, const PixelTap& tap);

// The run-length part of the count, either way through the codes: the fast
// way for the usual 8-bit tables, or code by code as the viewer decodes them.
// Both give the same count and the same failures.
enum class RunPass { Fast, CodeByCode };
std::uint64_t CountRuns(const ByteSource& source, const BmpLayout& layout,
                        const PassProgress& progress, RunPass pass);

} // namespace tavo::bmp
