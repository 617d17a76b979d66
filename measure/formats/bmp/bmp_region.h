#pragma once

#include <cstdint>
#include <span>

#include "measure/formats/bmp/bmp_header.h"

namespace tavo {
class ByteSource;
}

namespace tavo::bmp {

// A rectangle of the sheet's pixels, top-down rows; inside the sheet, not empty.
struct Region {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// What receives a region's pixels: stretches of one row, clipped to the region,
// the rows in the order the file stores them (bottom up, unless the rows are
// stored top down), so a row never comes back once another has come. Pixels
// that the run-length codes never set are not told at all: they are blank.
class SpanSink {
public:
    // count pixels of one colour from (x, y) on.
    virtual void Run(std::int32_t x, std::int32_t y, std::uint32_t count,
                     std::uint32_t colour) = 0;
    // colours.size() pixels from (x, y) on.
    virtual void Colours(std::int32_t x, std::int32_t y,
                         std::span<const std::uint32_t> colours) = 0;

protected:
    ~SpanSink() = default;
};

// Decodes the region's pixels for a viewer through the same PixelFormat and
// run-length decoder as the count, so a pixel is colour 0 exactly when the
// count counts it. Work follows the bytes behind the region (for run-length
// codes, those up to its top row); memory is a small piece of a row, never a
// row of the sheet, whatever width the header claims. Throws what the count
// throws for damage it meets on the way.
void DecodeRegion(const ByteSource& source, const BmpLayout& layout, const Region& region,
                  SpanSink& sink);

} // namespace tavo::bmp
