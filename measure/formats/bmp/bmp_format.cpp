/*
 * Builds pixel formats from a palette or from channel masks, and turns direct pixel values into
 * 0xRRGGBB by scaling each masked channel to 8 bits.
 */
#include "measure/formats/bmp/bmp_format.h"

#include <algorithm>
#include <bit>

namespace tavo::bmp {

PixelFormat PixelFormat::Indexed(int bitCount, const std::uint32_t* palette, int paletteSize)
{
    PixelFormat format;
    format.bitCount_ = bitCount;
    // Keeps the copy inside palette_; the caller's array must hold this many entries.
    format.paletteSize_ = std::clamp(paletteSize, 0, kMaxPaletteSize);
    std::copy_n(palette, format.paletteSize_, format.palette_.begin());
    return format;
}

PixelFormat PixelFormat::Direct(int bitCount, ChannelMasks masks)
{
    PixelFormat format;
    format.bitCount_ = bitCount;
    format.red_ = MakeChannel(masks.red);
    format.green_ = MakeChannel(masks.green);
    format.blue_ = MakeChannel(masks.blue);
    format.colourBits_ = masks.red | masks.green | masks.blue;
    return format;
}

PixelFormat::Channel PixelFormat::MakeChannel(std::uint32_t mask)
{
    Channel channel;
    channel.mask = mask;
    // countr_zero(0) is 32, and shifting 32 bits by 32 is undefined, so an empty mask gets shift
    // 0. Mask 0x7C00 gives shift 10, max 31.
    channel.shift = mask == 0 ? 0 : std::countr_zero(mask);
    channel.max = mask >> channel.shift;
    return channel;
}

std::uint32_t PixelFormat::To8Bits(const Channel& channel, std::uint32_t value)
{
    const std::uint32_t level = (value & channel.mask) >> channel.shift;
    if (level == 0 || channel.max == 0)
        return 0;
    if (channel.max == 0xFF)
        return level;
    // Scale to 0..255, rounding to nearest (64-bit: level * 255 may pass 2^32).
    const std::uint64_t scaled = (std::uint64_t{level} * 255 + channel.max / 2) / channel.max;
    // With max 1023, level 1 scales to (255 + 511) / 1023 = 0; the floor of 1 keeps ValueColour in
    // step with ValueIsBlack.
    return std::max<std::uint32_t>(static_cast<std::uint32_t>(scaled), 1);
}

std::uint32_t PixelFormat::ValueColour(std::uint32_t value) const
{
    return To8Bits(red_, value) << 16 | To8Bits(green_, value) << 8 | To8Bits(blue_, value);
}

} // namespace tavo::bmp
