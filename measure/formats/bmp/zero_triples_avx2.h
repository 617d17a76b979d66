#pragma once

#include <cstdint>

namespace tavo::bmp {

// Of 16 pixels' zero-byte bits (one a byte, three a pixel, the first pixel in
// bits 0-2), a bit at 3j for each pixel j whose three bytes are all zero.
inline std::uint64_t ZeroTripleBits(std::uint64_t zeros)
{
    constexpr std::uint64_t kFirstOfTriple = 0x0000249249249249; // bits 0, 3, ..., 45
    return zeros & (zeros >> 1) & (zeros >> 2) & kFirstOfTriple;
}

// 24-bit rows on processors with AVX2, 32 pixels (96 bytes) a step: the pixels
// whose three bytes are all zero. Counts whole steps only and says through
// `done` how many pixels it looked at (a multiple of 32); the caller counts the
// rest. Looks at none when the wide kernels are off (no AVX2, or turned off).
std::uint64_t CountZeroTriplesWide(const std::uint8_t* bytes, std::uint64_t pixels,
                                   std::uint64_t& done);

} // namespace tavo::bmp
