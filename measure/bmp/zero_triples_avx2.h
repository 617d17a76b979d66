#pragma once

#include <cstdint>

namespace tavo::bmp {

// 24-bit rows on processors with AVX2, 32 pixels (96 bytes) a step: the pixels
// whose three bytes are all zero. Counts whole steps only and says through
// `done` how many pixels it looked at (a multiple of 32); the caller counts the
// rest. Looks at none when the processor lacks AVX2.
std::uint64_t CountZeroTriplesWide(const std::uint8_t* bytes, std::uint64_t pixels,
                                   std::uint64_t& done);

} // namespace tavo::bmp
