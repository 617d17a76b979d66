#pragma once

#include <cstdint>
#include <span>

#include "measure/pixels/luma_histogram.h"

namespace tavo::pixels {

// The threshold t that Otsu's method picks from a luma histogram, as OpenCV's
// THRESH_OTSU computes it for 8-bit pictures, in the same double arithmetic
// step by step, so that the two agree on every histogram, ties and near-ties
// included: the first t (ink = luma <= t) of greatest between-class variance;
// 0 when no split has both classes (a single luma, or no pixel).
std::uint8_t OtsuThreshold(const LumaHistogram& histogram);

// One threshold for many sheets judged alike: Otsu's of their summed histogram.
std::uint8_t PooledOtsuThreshold(std::span<const LumaHistogram> histograms);

} // namespace tavo::pixels
