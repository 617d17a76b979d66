#pragma once

#include <array>
#include <cstdint>

namespace tavo::chart {

// The chart's colours as 0xRRGGBB, the same in the window, the PNG and the SVG.
inline constexpr std::uint32_t kBackgroundColour = 0xFFFFFF;
inline constexpr std::uint32_t kGridColour = 0xE4E4E4;
inline constexpr std::uint32_t kAxisColour = 0x505050;
inline constexpr std::uint32_t kTextColour = 0x202020;
// A sheet that is a file of its own.
inline constexpr std::uint32_t kSheetColour = 0x7C8A99;
// The pages of a document share one of these, documents taking them in turn,
// so two documents side by side always differ. Apart from the sheets' grey,
// the pooled line's red and the failures' red.
inline constexpr std::array<std::uint32_t, 6> kDocumentColours = {
    0x1F77B4, 0xFF7F0E, 0x2CA02C, 0x9467BD, 0x8C564B, 0x17BECF,
};
inline constexpr std::uint32_t kPooledColour = 0xC0392B;
inline constexpr std::uint32_t kFailedColour = 0xD62728;
inline constexpr std::uint32_t kBinColour = 0x5B8DB8;
inline constexpr std::uint32_t kHighlightColour = 0x111111;

// The colour halfway (by share, 0..1) towards white: where thin bars merge
// into an area, the part that only some of a column's sheets reach.
constexpr std::uint32_t Lighter(std::uint32_t colour, double share)
{
    std::uint32_t lighter = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const auto channel = static_cast<double>((colour >> shift) & 0xFF);
        const auto mixed = static_cast<std::uint32_t>(channel + (255.0 - channel) * share + 0.5);
        lighter |= mixed << shift;
    }
    return lighter;
}

// Where bars merge, the part of a column that only its taller sheets reach.
constexpr std::uint32_t ReachedBySome(std::uint32_t colour)
{
    return Lighter(colour, 0.55);
}

} // namespace tavo::chart
