#include "measure/text/powers_of_ten.h"

#include <limits>

namespace tavo {

namespace {

// 10^(512 * k), infinity where the power lies beyond the extended range.
Extended LargePower(std::uint64_t k)
{
    if (k < kLargePowersOfTen.size())
        return kLargePowersOfTen[k];
    return std::numeric_limits<Extended>::infinity();
}

} // namespace

Extended ScaleByPowerOfTen(Extended value, std::int64_t n)
{
    const bool divide = n < 0;
    // The magnitude as unsigned, so that even the most negative n is safe.
    const std::uint64_t m = divide ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    const Extended factors[] = {
        kSmallPowersOfTen[m % 32],
        kMediumPowersOfTen[(m / 32) % 16],
        LargePower(m / 512),
    };
    for (const Extended factor : factors) {
        if (factor == 1)
            continue;
        value = divide ? value / factor : value * factor;
    }
    return value;
}

} // namespace tavo
