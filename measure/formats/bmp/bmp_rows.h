#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "measure/formats/bmp/bmp_header.h"

namespace tavo {
class ByteSource;
}

namespace tavo::bmp {

// Gets the rows top to bottom: y, and width colours (see PixelFormat).
using RowVisitor = std::function<void(std::int32_t y, std::span<const std::uint32_t> colours)>;

// Colours of `pixels` plain pixels stored from `bytes` on (a whole byte).
void DecodePlainPixels(const PixelFormat& format, const std::uint8_t* bytes, std::uint64_t pixels,
                       std::uint32_t* colours);

// Decodes the bitmap's rows for a viewer, top row first. Slower than the count,
// but it decides through the same PixelFormat and the same run-length decoder,
// so a pixel is shown as colour 0 exactly when the count counts it. Memory:
// one row of colours for plain rows; for coded rows a block of rows of about
// 1 MiB (at least one row) and a mark per block, since the codes run bottom up:
// each block is a region of the region decoder's, read from its mark.
// Throws what the count throws, before any row for coded bitmaps.
void DecodeRows(const ByteSource& source, const BmpLayout& layout, const RowVisitor& visit);

} // namespace tavo::bmp
