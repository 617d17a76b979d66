#pragma once

#include <array>
#include <cstdint>
#include <span>

// The luma of a pixel, defined to the bit: an integer 0 (black) to 255 (white)
// for every stored form, so that a threshold gives the same count whatever
// reads the picture. Every kernel in this folder computes exactly these
// functions; the tests hold them to it pixel by pixel.
namespace tavo::pixels {

// 8-bit red, green and blue: Rec. 601 weights in 16-bit fixed point, rounded
// to nearest, as libjpeg and Pillow round them. The weights add up to 65536,
// so a grey (v, v, v) has luma v, and the luma lies between the least and the
// greatest of the three channels.
inline constexpr std::uint32_t kRedWeight = 19595;
inline constexpr std::uint32_t kGreenWeight = 38470;
inline constexpr std::uint32_t kBlueWeight = 7471;
static_assert(kRedWeight + kGreenWeight + kBlueWeight == 65536);

constexpr std::uint8_t LumaOfRgb(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return static_cast<std::uint8_t>(
        (kRedWeight * red + kGreenWeight * green + kBlueWeight * blue + 32768) >> 16);
}

// A 16-bit sample as 8 bits, rounded to nearest: (v * 255 + 32767) / 65535.
constexpr std::uint8_t EightBitsOf16(std::uint32_t value)
{
    return static_cast<std::uint8_t>((value * 255 + 32767) / 65535);
}

// A sample of 1, 2 or 4 bits spread over 0-255: v * 255 / (2^bits - 1), which
// divides exactly (255 = 1 * 255 = 3 * 85 = 15 * 17). 8 bits are as they stand.
constexpr std::uint8_t EightBitsOfSmall(std::uint32_t value, int bits)
{
    return static_cast<std::uint8_t>(value * 255 / ((1u << bits) - 1));
}

// A min-is-white sample (its largest value black) turned to min-is-black
// within its own range, before any scaling or compositing: 255 - v for 8 bits,
// 65535 - v for 16, 1 - v for 1.
constexpr std::uint32_t MinIsBlack(std::uint32_t value, int bits)
{
    return ((1u << bits) - 1) - value;
}

// A channel with unassociated alpha, taken over white paper and rounded to
// nearest: c' = (c * a + 255 * (255 - a) + 127) / 255. A fully opaque pixel
// keeps its channel, a fully transparent one is white, and c' is 0 only when
// c is 0 and a is 255. The pure-black count of the TIFF and PNG readers
// composes with this same function, so "black" and luma 0 agree there.
constexpr std::uint8_t OverWhite8(std::uint32_t channel, std::uint32_t alpha)
{
    return static_cast<std::uint8_t>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
}

// The same for 16-bit samples, in 16 bits: (c * a + 65535 * (65535 - a) +
// 32767) / 65535 (64-bit arithmetic: c * a reaches 2^32), then reduced to 8
// bits with EightBitsOf16 like any 16-bit sample.
constexpr std::uint16_t OverWhite16(std::uint32_t channel, std::uint32_t alpha)
{
    return static_cast<std::uint16_t>(
        (std::uint64_t{channel} * alpha + std::uint64_t{65535} * (65535 - alpha) + 32767)
        / 65535);
}

// The luma of each entry of a colour table (0xRRGGBB, at most 256 entries),
// with each entry's alpha when the table has them (as many as there are, the
// missing ones opaque, as PNG's transparency chunk gives them). Indices past
// the table hold no colour: they are blank paper, luma 255.
std::array<std::uint8_t, 256> PaletteLumas(std::span<const std::uint32_t> colours,
                                           std::span<const std::uint8_t> alphas = {});

} // namespace tavo::pixels
