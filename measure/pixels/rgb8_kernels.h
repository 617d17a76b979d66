#pragma once

#include <cstdint>

// 8-bit red, green and blue, 3 or 4 bytes a pixel (a fourth byte not looked
// at), red first or blue first: the forms colour scans and BMP store. Their
// luma (luma.h) is the costly part of a colour page, so these go many pixels
// at a time: AVX2 when it is on (wide_vectors.h), else SSE2 and one pixel at a
// time. Rows of fewer than 2^32 pixels.
namespace tavo::pixels {

// The lumas of `count` pixels stored from `pixels` on, into out[0 .. count).
void RgbLumas(const std::uint8_t* pixels, std::uint32_t count, int pixelBytes, bool redFirst,
              std::uint8_t* out);

// Red, green, blue (or blue, green, red) and alpha, 8 bits each: every pixel
// over white paper. Stretches of opaque pixels, as most such scans hold only,
// go as 4-byte colour; the others one at a time.
void RgbaLumas(const std::uint8_t* pixels, std::uint32_t count, bool redFirst,
               std::uint8_t* out);

// How many of `count` pixels have a luma at most n. The luma lies between a
// pixel's least and greatest channel, so a block of pixels with no byte at
// most n (paper) has no ink and one with every byte at most n is all ink;
// only the blocks between are weighed pixel by pixel.
std::uint64_t CountRgbAtMost(const std::uint8_t* pixels, std::uint32_t count, int pixelBytes,
                             bool redFirst, std::uint8_t n);

} // namespace tavo::pixels
