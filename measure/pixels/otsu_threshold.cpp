#include "measure/pixels/otsu_threshold.h"

#include <algorithm>
#include <cfloat>

namespace tavo::pixels {

// The steps and the order of every operation are OpenCV's (its
// getThreshVal_Otsu_8u), with 64-bit counts in place of its int ones: a
// different order of additions could pick another t on a near-tie. Doubles
// are SSE2 doubles on x86-64, rounded as OpenCV's are; no -ffast-math.
std::uint8_t OtsuThreshold(const LumaHistogram& histogram)
{
    const std::uint64_t total = histogram.Total();
    if (total == 0)
        return 0;
    const auto& h = histogram.bins;

    // 1. The mean luma.
    const double scale = 1.0 / static_cast<double>(total);
    double mu = 0;
    for (int i = 0; i < 256; ++i)
        mu += i * static_cast<double>(h[static_cast<std::size_t>(i)]);
    mu *= scale;

    // 2. Each split t: the share q1 and mean mu1 of the lumas <= t (mu1 carried
    //    as a running sum times q1), against the rest; the first greatest
    //    between-class variance wins. Splits that leave a class almost empty
    //    are skipped, and mu1 is then carried as OpenCV carries it.
    double mu1 = 0, q1 = 0;
    double maxSigma = 0;
    int maxValue = 0;
    for (int i = 0; i < 256; ++i) {
        const double p = static_cast<double>(h[static_cast<std::size_t>(i)]) * scale;
        mu1 *= q1;
        q1 += p;
        const double q2 = 1.0 - q1;
        if (std::min(q1, q2) < FLT_EPSILON || std::max(q1, q2) > 1.0 - FLT_EPSILON)
            continue;
        mu1 = (mu1 + i * p) / q1;
        const double mu2 = (mu - q1 * mu1) / q2;
        const double sigma = q1 * q2 * (mu1 - mu2) * (mu1 - mu2);
        if (sigma > maxSigma) {
            maxSigma = sigma;
            maxValue = i;
        }
    }
    return static_cast<std::uint8_t>(maxValue);
}

std::uint8_t PooledOtsuThreshold(std::span<const LumaHistogram> histograms)
{
    LumaHistogram pooled;
    for (const LumaHistogram& histogram : histograms)
        pooled += histogram;
    return OtsuThreshold(pooled);
}

} // namespace tavo::pixels
