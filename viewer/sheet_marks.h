#pragma once

#include <cstdint>

namespace tavo::viewer {

// What the viewer shows a pixel as. The order is the priority when one shown
// pixel stands for many pixels of the sheet: a counted pixel is never hidden
// by a dark one, and a dark one never by paper.
enum class MarkClass : std::uint8_t {
    Paper = 0,   // blank paper, drawn as a light rendering of its colour
    Dark = 1,    // dark, but not pure black: looks like ink and does not count
    Counted = 2, // pure black (0,0,0): counted
};

// A pixel whose strongest channel lies below this is dark.
inline constexpr std::uint32_t kDarkChannelLimit = 96;

// The class of one colour of the row visitor (0xRRGGBB, or a "no colour"
// value with bits above the 24 colour bits, which is blank paper). Exactly the
// colour 0 is counted, as in the count itself.
constexpr MarkClass ClassifyColour(std::uint32_t colour)
{
    if (colour == 0)
        return MarkClass::Counted;
    if ((colour & 0xFF000000u) != 0)
        return MarkClass::Paper;
    const std::uint32_t red = colour >> 16 & 0xFF;
    const std::uint32_t green = colour >> 8 & 0xFF;
    const std::uint32_t blue = colour & 0xFF;
    const std::uint32_t redOrGreen = red > green ? red : green;
    const std::uint32_t strongest = redOrGreen > blue ? redOrGreen : blue;
    return strongest < kDarkChannelLimit ? MarkClass::Dark : MarkClass::Paper;
}

// The colours the marks are drawn in (0xRRGGBB).
inline constexpr std::uint32_t kCountedColour = 0x0050E6; // strong blue
inline constexpr std::uint32_t kDarkColour = 0xFF8C00;    // orange

// Paper keeps a faint trace of its colour (ruled lines, stains, light greys)
// so the page stays recognisable, but never comes near either mark colour:
// every channel stays at or above 255 - 255 * 3 / 8 = 160.
constexpr std::uint32_t PaperTone(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    const auto light = [](std::uint32_t channel) { return 255 - (255 - channel) * 3 / 8; };
    return light(red) << 16 | light(green) << 8 | light(blue);
}

// The shown colour of one visitor colour.
constexpr std::uint32_t MarkColour(std::uint32_t colour)
{
    switch (ClassifyColour(colour)) {
    case MarkClass::Counted:
        return kCountedColour;
    case MarkClass::Dark:
        return kDarkColour;
    case MarkClass::Paper:
        break;
    }
    if ((colour & 0xFF000000u) != 0)
        return 0xFFFFFF;
    return PaperTone(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF);
}

// The class a shown colour stands for (the inverse of the drawing above).
constexpr MarkClass ClassOfShownColour(std::uint32_t shown)
{
    shown &= 0xFFFFFF;
    if (shown == kCountedColour)
        return MarkClass::Counted;
    if (shown == kDarkColour)
        return MarkClass::Dark;
    return MarkClass::Paper;
}

} // namespace tavo::viewer
