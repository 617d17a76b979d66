// The luma's definitions to the bit (pixels/luma.h), checked against plain
// arithmetic over every value they take, and the forms the factories refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "measure/pixels/luma.h"
#include "measure/pixels/luma_form.h"

namespace {

using namespace tavo::pixels;

TEST(LumaRule, RgbFollowsRec601AsLibjpegAndPillowRoundIt)
{
    struct Case {
        std::uint32_t red, green, blue;
        std::uint8_t luma;
    };
    // The sum is rounded once, not per channel: red and blue weigh 76.245 and 29.07, and magenta
    // is 105.315, so 105. The single steps show the rounding: green 1 weighs 0.587 and gives 1,
    // red 1 and blue 1 give 0.
    const Case cases[] = {
        {0, 0, 0, 0},     {255, 255, 255, 255}, {255, 0, 0, 76},   {0, 255, 0, 150},
        {0, 0, 255, 29},  {0, 0, 1, 0},          {0, 1, 0, 1},     {1, 0, 0, 0},
        {1, 1, 1, 1},     {255, 255, 0, 226},    {0, 255, 255, 179}, {255, 0, 255, 105},
        {128, 128, 128, 128}, {12, 200, 99, 132},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LumaOfRgb(c.red, c.green, c.blue), c.luma)
            << c.red << ", " << c.green << ", " << c.blue;
    // The weights add to 65536: a grey is its own luma.
    for (std::uint32_t v = 0; v < 256; ++v)
        ASSERT_EQ(LumaOfRgb(v, v, v), v);
}

// 257 is odd, so no remainder is exactly half of it and the way lround treats halves never
// matters: 128 / 257 is 0.498 and gives 0, 129 / 257 is 0.502 and gives 1.
TEST(LumaRule, SixteenBitsRoundToNearest)
{
    // v * 255 / 65535 is v / 257, never exactly half way.
    for (std::uint32_t v = 0; v < 65536; ++v)
        ASSERT_EQ(EightBitsOf16(v), std::lround(v / 257.0)) << v;
    for (std::uint32_t high = 0; high < 256; ++high)
        ASSERT_EQ(EightBitsOf16(high * 257), high); // 0xHHHH is HH
}

TEST(LumaRule, SmallSamplesSpreadOverTheRange)
{
    // The steps are 255 divided by the largest sample: 255 / 1, 255 / 3 = 85 and 255 / 15 = 17.
    // They divide evenly, so nothing is rounded.
    const std::vector<std::vector<int>> expected = {
        {0, 255},
        {0, 85, 170, 255},
        {0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204, 221, 238, 255},
    };
    const int bits[] = {1, 2, 4};
    for (int i = 0; i < 3; ++i)
        for (std::uint32_t v = 0; v < expected[i].size(); ++v)
            EXPECT_EQ(EightBitsOfSmall(v, bits[i]), expected[i][v]) << bits[i] << " bits " << v;
    // The inversion is the largest sample of that depth minus the value, done at the sample's own
    // depth: 255 - 200 = 55 at 8 bits, 65535 - 1 = 65534 at 16.
    EXPECT_EQ(MinIsBlack(0, 1), 1u);
    EXPECT_EQ(MinIsBlack(3, 2), 0u);
    EXPECT_EQ(MinIsBlack(200, 8), 55u);
    EXPECT_EQ(MinIsBlack(1, 16), 65534u);
}

TEST(LumaRule, AlphaOverWhitePaperRoundsToNearestAndKeepsBlackOnlyWhenOpaque)
{
    for (std::uint32_t c = 0; c < 256; ++c) {
        for (std::uint32_t a = 0; a < 256; ++a) {
            // The exact value's remainder in 255ths is never a half.
            const long exact = std::lround((c * a + 255.0 * (255 - a)) / 255.0);
            ASSERT_EQ(OverWhite8(c, a), exact) << c << " at alpha " << a;
            // Pure black must not come out of the blend by rounding, since it would then be
            // counted as black ink: black at alpha 254 gives 1, not 0.
            ASSERT_EQ(OverWhite8(c, a) == 0, c == 0 && a == 255) << c << " at alpha " << a;
        }
        EXPECT_EQ(OverWhite8(c, 255), c);
        EXPECT_EQ(OverWhite8(c, 0), 255);
    }
    // All pairs of 16-bit values would be over four thousand million, so 144 pairs are taken from
    // the ends, the middle and the places where the high byte changes.
    const std::uint32_t edges[] = {0, 1, 2, 127, 128, 255, 256, 32767, 32768, 65279, 65534, 65535};
    for (std::uint32_t c : edges) {
        for (std::uint32_t a : edges) {
            const long double value = (static_cast<long double>(c) * a + 65535.0L * (65535 - a)) / 65535;
            ASSERT_EQ(OverWhite16(c, a), std::llroundl(value)) << c << " at alpha " << a;
            ASSERT_EQ(OverWhite16(c, a) == 0, c == 0 && a == 65535) << c << " at alpha " << a;
        }
        EXPECT_EQ(OverWhite16(c, 65535), c);
        EXPECT_EQ(OverWhite16(c, 0), 65535);
    }
}

TEST(LumaRule, PaletteEntriesByTheirColourAndPastTheTableBlank)
{
    const std::vector<std::uint32_t> colours = {0x000000, 0xFFFFFF, 0xFF0000, 0x010101, 0x00FF00};
    const std::vector<std::uint8_t> alphas = {255, 0, 128}; // the rest opaque
    // Index 2 is red at alpha 128: red stays 255 over white, while green and blue rise from 0 to
    // 127. Indices 3 and 4 have no alpha and count as opaque.
    const auto lumas = PaletteLumas(colours, alphas);
    EXPECT_EQ(lumas[0], 0);
    EXPECT_EQ(lumas[1], 255);                                          // transparent white
    EXPECT_EQ(lumas[2], LumaOfRgb(255, OverWhite8(0, 128), OverWhite8(0, 128))); // half red
    EXPECT_EQ(lumas[3], 1);
    EXPECT_EQ(lumas[4], 150);
    for (std::size_t i = colours.size(); i < 256; ++i)
        EXPECT_EQ(lumas[i], 255) << i;

    const std::vector<std::uint32_t> tooMany(300, 0x000000); // only 256 indices exist
    // Entries past index 255 are dropped rather than refused, and without alphas every entry is
    // opaque, so the whole table is black.
    const auto all = PaletteLumas(tooMany);
    for (std::uint8_t luma : all)
        EXPECT_EQ(luma, 0);
}

// The factories must throw rather than return a form, because the kernels take a form as it is.
// Alpha and ignored samples are refused below 8 bits, where samples share a byte. Bgr takes bytes
// a pixel, and 2 and 5 lie just outside the 3 and 4 it accepts.
TEST(LumaRule, FormsWithoutALumaAreRefused)
{
    EXPECT_THROW(LumaForm::Grey(3), std::invalid_argument);
    EXPECT_THROW(LumaForm::Grey(12), std::invalid_argument);
    EXPECT_THROW(LumaForm::Grey(4, {.alpha = true}), std::invalid_argument);
    EXPECT_THROW(LumaForm::Grey(1, {.ignored = 1}), std::invalid_argument);
    EXPECT_THROW(LumaForm::Grey(8, {.ignored = -1}), std::invalid_argument);
    EXPECT_THROW(LumaForm::Palette(16, {}), std::invalid_argument);
    EXPECT_THROW(LumaForm::Rgb(4), std::invalid_argument);
    EXPECT_THROW(LumaForm::Rgb(1), std::invalid_argument);
    EXPECT_THROW(LumaForm::Bgr(2), std::invalid_argument);
    EXPECT_THROW(LumaForm::Bgr(5), std::invalid_argument);
}

} // namespace
