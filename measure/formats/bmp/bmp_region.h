#pragma once

#include <cstdint>

#include "measure/formats/bmp/bmp_header.h"
#include "measure/pixels/region.h"

namespace tavo {
class ByteSource;
}

namespace tavo::bmp {

// Decodes the region's pixels for a viewer through the same PixelFormat and
// run-length decoder as the count, so a pixel is colour 0 exactly when the
// count counts it. Work follows the bytes behind the region (for run-length
// codes, those up to its top row); memory is a small piece of a row, never a
// row of the sheet, whatever width the header claims. Throws what the count
// throws for damage it meets on the way.
void DecodeRegion(const ByteSource& source, const BmpLayout& layout, const Region& region,
                  SpanSink& sink);

// The same for run-length codes, read from `start`: a place in the codes (a
// mark of an earlier pass over them) at or below the region's lowest row, so
// that the rows below it are not decoded again.
struct RlePosition;
void DecodeRegionFrom(const ByteSource& source, const BmpLayout& layout, const RlePosition& start,
                      const Region& region, SpanSink& sink);

} // namespace tavo::bmp
