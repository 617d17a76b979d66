#pragma once

#include <cstdint>

#include "measure/pixels/luma.h"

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

// Which pixels the marks show as counted: the pure-black ones (the default),
// or those whose luma (pixels/luma.h) is at most a threshold.
struct MarkRule {
    bool threshold = false;
    std::uint8_t limit = 0; // under a threshold: counted is luma <= limit
    bool operator==(const MarkRule&) const = default;
};

// Under a threshold N the dark pixels are those just above it: luma from
// N + 1 to N + kDarkLumaBand, white (255) never.
inline constexpr std::uint32_t kDarkLumaBand = 32;

// The luma of one colour of the row visitor; a pixel with no colour is blank
// paper, 255, as the count's histogram takes it.
constexpr std::uint8_t ColourLuma(std::uint32_t colour)
{
    if ((colour & 0xFF000000u) != 0)
        return 255;
    return pixels::LumaOfRgb(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF);
}

// The class of a luma under a threshold.
constexpr MarkClass ClassifyLuma(std::uint32_t luma, std::uint8_t limit)
{
    if (luma <= limit)
        return MarkClass::Counted;
    return luma < 255 && luma <= limit + kDarkLumaBand ? MarkClass::Dark : MarkClass::Paper;
}

// The class of one colour of the row visitor (0xRRGGBB, or a "no colour"
// value with bits above the 24 colour bits, which is blank paper). Under pure
// black exactly the colour 0 is counted, as in the count itself, and a colour
// whose strongest channel is below kDarkChannelLimit is dark.
constexpr MarkClass ClassifyColour(std::uint32_t colour, MarkRule rule = {})
{
    if (rule.threshold)
        return ClassifyLuma(ColourLuma(colour), rule.limit);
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
constexpr std::uint32_t MarkColour(std::uint32_t colour, MarkRule rule = {})
{
    switch (ClassifyColour(colour, rule)) {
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
