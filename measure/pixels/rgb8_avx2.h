#pragma once

#include <cstdint>

// The AVX2 halves of rgb8_kernels.h: whole steps only, the caller does the
// rest. Call only when WideVectorsOn().
namespace tavo::pixels {

// The lumas of the first count / 16 * 16 pixels; returns how many that is.
std::uint32_t RgbLumasWide(const std::uint8_t* pixels, std::uint32_t count, int pixelBytes,
                           bool redFirst, std::uint8_t* out);

// The pixels of luma at most n among the first count / 32 * 32; `done` says
// how many pixels that is.
std::uint64_t CountRgbAtMostWide(const std::uint8_t* pixels, std::uint32_t count, int pixelBytes,
                                 bool redFirst, std::uint8_t n, std::uint32_t& done);

} // namespace tavo::pixels
