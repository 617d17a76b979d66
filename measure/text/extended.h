#pragma once

#include <limits>

// Every fractional figure is computed in the x87 80-bit extended format:
// a 64-bit significand, each operation rounded to nearest.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit extended format (64-bit significand)");
static_assert(std::numeric_limits<long double>::is_iec559, "long double must be IEEE 754");

#if defined(__FAST_MATH__)
#error "The figures need strict IEEE arithmetic: do not build with -ffast-math"
#endif

namespace tavo {
using Extended = long double;
} // namespace tavo
