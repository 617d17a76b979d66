#pragma once

#include <array>
#include <cstdint>

#include "measure/pixels/region.h"

// How a bitmap's stored pixel values become colours, and which of them are
// black (pure black, the counted pixels). This is the one place that decides
// it: the fast counters derive their tables from it, and the viewer's colours
// come from it, so what is shown black is exactly what is counted.
namespace tavo::bmp {

// Colours are 0xRRGGBB, or kNeverSet, kPastTable (pixels/region.h).

struct ChannelMasks {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
};

class PixelFormat {
public:
    static constexpr int kMaxPaletteSize = 256;

    PixelFormat() = default;

    // 1, 4 or 8 bits per pixel; palette holds 0xRRGGBB, at most 256 entries.
    static PixelFormat Indexed(int bitCount, const std::uint32_t* palette, int paletteSize);
    // 16, 24 or 32 bits per pixel, the value read little-endian. The masks are
    // non-zero, disjoint and inside the pixel (the header reader checks that).
    static PixelFormat Direct(int bitCount, ChannelMasks masks);

    int BitCount() const { return bitCount_; }
    bool IsIndexed() const { return bitCount_ <= 8; }
    int PaletteSize() const { return paletteSize_; }

    // An index is black when its table entry is (0, 0, 0); an index past the
    // end of the table holds no colour and is not black.
    bool IndexIsBlack(unsigned index) const
    {
        return index < static_cast<unsigned>(paletteSize_) && palette_[index] == 0;
    }
    std::uint32_t IndexColour(unsigned index) const
    {
        return index < static_cast<unsigned>(paletteSize_) ? palette_[index] : kPastTable;
    }

    // A value is black when every bit under the red, green and blue masks is
    // zero; alpha and unused bits do not matter.
    std::uint32_t ColourBits() const { return colourBits_; }
    bool ValueIsBlack(std::uint32_t value) const { return (value & colourBits_) == 0; }
    // 0 exactly when ValueIsBlack: a channel with any bit set never rounds to 0.
    std::uint32_t ValueColour(std::uint32_t value) const;
    // Red, green and blue each in a whole byte, in that order from the top:
    // the value's low 24 bits are then its colour as they stand.
    bool IsPlainRgb() const
    {
        return red_.mask == 0xFF0000 && green_.mask == 0xFF00 && blue_.mask == 0xFF;
    }

private:
    struct Channel {
        std::uint32_t mask = 0;
        int shift = 0;          // of the mask's lowest bit
        std::uint32_t max = 0;  // mask >> shift
    };
    static Channel MakeChannel(std::uint32_t mask);
    static std::uint32_t To8Bits(const Channel& channel, std::uint32_t value);

    int bitCount_ = 0;
    int paletteSize_ = 0;
    std::array<std::uint32_t, kMaxPaletteSize> palette_{};
    std::uint32_t colourBits_ = 0;
    Channel red_, green_, blue_;
};

} // namespace tavo::bmp
