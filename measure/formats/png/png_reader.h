#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>

#include "measure/pixels/packed_rows.h"

namespace tavo {
class ByteSource;
}

// The PNG reader, on libspng: every colour type and bit depth, interlaced or
// not, decoded one row at a time, never a whole picture. A PNG is one sheet.
namespace tavo::png {

// A pass's progress (PassProgress) counts the image's stored rows (an
// interlaced image stores more, shorter rows).
// Gets the rows top to bottom: y, and width colours 0xRRGGBB (or kPastTable).
using RowVisitor = ColourRowVisitor;

struct PngLayout {
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool interlaced = false;
    int bitsPerPixel = 0; // as stored
    std::uint64_t workAllowed = 0; // the decoding its bytes pay for (decode_budget.h)
};

// Reads the header and the palette. Throws Error: "Bitmap image is not valid
// (<what libspng found>)" for damage, "Bitmap image is too big to measure
// (...)" past 2^31 - 1 pixels or rows too wide for the memory budget, and
// "Stream read error" when the file shrank since it was opened.
PngLayout ReadPngLayout(const ByteSource& file);

// The black (pure black) pixels, in one pass over the rows. Data that ends
// early or fails its checksums is an error, never blank paper; so is data
// that decodes to far more than its bytes pay for.
std::uint64_t CountBlackInPng(const ByteSource& file, const PngLayout& layout,
                              const PassProgress& progress);
// The same count, each stored row also handed to tap as the count reads it.
std::uint64_t CountBlackInPng(const ByteSource& file, const PngLayout& layout,
                              const PassProgress& progress, const CountedRowTap& tap);

// The rows for a viewer, top row first: a pixel is colour 0 exactly when the
// count counts it. Memory: a row; an interlaced image, whose rows are complete
// only after its last pass, is decoded once for each band of kInterlacedBand
// bytes as stored (once, up to 16 MiB).
inline constexpr std::uint64_t kInterlacedBand = 16u << 20;
void DecodePngRows(const ByteSource& file, const PngLayout& layout, const RowVisitor& visit);

// The window's rows for a viewer, top row first, each from a whole byte at or
// left of the window's first column to its last (see PackedRowVisitor); the
// decoding stops after the window's last row, or as soon as stop is requested
// (it then returns, with the rows so far). An interlaced image is decoded
// once for the window, each pass scattering the window's pixels into a band
// of its rows (memory: the window's pixels as stored), or once per band of
// kInterlacedBand bytes of them when the window is larger.
void DecodePngRegion(const ByteSource& file, const PngLayout& layout, const Region& window,
                     const PackedRowVisitor& visit, std::stop_token stop = {});

// The window's rows in the order the file stores them, for a viewer that needs
// only sums over the pixels: the rows of an interlaced image come pass by
// pass, each time with other columns, every pixel once in all. One pass of
// the decoder whatever the window; memory: a row. Stops after the window's
// last stored row or when stop is requested (then returning).
void DecodePngStoredRows(const ByteSource& file, const PngLayout& layout,
                         const Region& window, const PassRowVisitor& visit,
                         std::stop_token stop = {});

} // namespace tavo::png
