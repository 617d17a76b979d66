/*
 * Builds the table from palette index to luma, taking each entry that has an alpha over white
 * before its luma is computed.
 */
#include "measure/pixels/luma.h"

#include <algorithm>

namespace tavo::pixels {

std::array<std::uint8_t, 256> PaletteLumas(std::span<const std::uint32_t> colours,
                                           std::span<const std::uint8_t> alphas)
{
    std::array<std::uint8_t, 256> lumas;
    lumas.fill(255);
    // Colours beyond the 256th are ignored, which keeps i inside lumas.
    const std::size_t entries = std::min<std::size_t>(colours.size(), lumas.size());
    for (std::size_t i = 0; i < entries; ++i) {
        std::uint32_t red = colours[i] >> 16 & 0xFF;
        std::uint32_t green = colours[i] >> 8 & 0xFF;
        std::uint32_t blue = colours[i] & 0xFF;
        // Entries past the end of alphas keep their colour unchanged.
        if (i < alphas.size()) {
            red = OverWhite8(red, alphas[i]);
            green = OverWhite8(green, alphas[i]);
            blue = OverWhite8(blue, alphas[i]);
        }
        lumas[i] = LumaOfRgb(red, green, blue);
    }
    return lumas;
}

} // namespace tavo::pixels
