#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "packed_rows.h"

namespace tavo {
class ByteSource;
}

// The PNG reader, on libspng: every colour type and bit depth, interlaced or
// not, decoded one row at a time, never a whole picture. A PNG is one sheet.
namespace tavo::png {

// Told, now and then during a pass, how many of the image's stored rows are
// behind it (an interlaced image stores more, shorter rows): done out of
// total, done <= total, total > 0.
using PassProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;
// Gets the rows top to bottom: y, and width colours 0xRRGGBB (or kSheetPastTable).
using RowVisitor = ColourRowVisitor;

struct PngLayout {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Reads the header and the palette. Throws Error: "Bitmap image is not valid
// (<what libspng found>)" for damage, "Bitmap image is too big to measure
// (...)" past 2^31 - 1 pixels or rows too wide for the memory budget, and
// "Stream read error" when the file shrank since it was opened.
PngLayout ReadPngLayout(const ByteSource& file);

// The black (pure black) pixels, in one pass over the rows. Data that ends
// early or fails its checksums is an error, never blank paper.
std::uint64_t CountBlackInPng(const ByteSource& file, const PngLayout& layout,
                              const PassProgress& progress);

// The rows for a viewer, top row first: a pixel is colour 0 exactly when the
// count counts it. Memory: a row; an interlaced image is decoded once for
// each band of rows of about kInterlacedBand bytes as stored.
inline constexpr std::uint64_t kInterlacedBand = 8u << 20;
void DecodePngRows(const ByteSource& file, const PngLayout& layout, const RowVisitor& visit);

// The window's rows for a viewer, top row first, each whole as stored (the
// caller takes the window's columns); the decoding stops after the window's
// last row. Memory as above, the interlaced bands covering the window's rows only.
void DecodePngRegion(const ByteSource& file, const PngLayout& layout, const RowWindow& window,
                     const PackedRowVisitor& visit);

} // namespace tavo::png
