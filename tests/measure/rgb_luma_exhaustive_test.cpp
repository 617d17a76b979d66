// All 2^24 colours through the 8-bit colour kernels, in each byte order and
// pixel size, on the AVX2 paths and without them: every luma is the rule's,
// and so are the histogram and the ink counts; and the rule keeps the luma between a colour's least and greatest channel,
// which the ink count's block test relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "measure/pixels/ink_counter.h"
#include "measure/pixels/luma.h"
#include "measure/pixels/luma_form.h"
#include "measure/pixels/luma_histogram.h"
#include "measure/pixels/wide_vectors.h"

namespace {

using namespace tavo::pixels;

constexpr std::uint32_t kWidth = 4096; // a row: the colours of one red level and 16 green ones
constexpr std::uint32_t kRows = (1u << 24) / kWidth;

std::uint32_t ColourAt(std::uint32_t y, std::uint32_t x)
{
    return y * kWidth + x; // 0xRRGGBB
}

TEST(RgbLumaExhaustive, EveryColourLiesBetweenItsLeastAndGreatestChannel)
{
    for (std::uint32_t c = 0; c < (1u << 24); ++c) {
        const std::uint32_t r = c >> 16, g = c >> 8 & 0xFF, b = c & 0xFF;
        const std::uint8_t luma = LumaOfRgb(r, g, b);
        ASSERT_GE(luma, std::min({r, g, b})) << std::hex << c;
        ASSERT_LE(luma, std::max({r, g, b})) << std::hex << c;
    }
}

struct Layout {
    const char* name;
    LumaForm form;
    int pixelBytes;
    bool redFirst;
};

TEST(RgbLumaExhaustive, EveryColourInEveryLayoutWithAndWithoutAvx2)
{
    const Layout layouts[] = {
        {"rgb", LumaForm::Rgb(8), 3, true},
        {"bgr", LumaForm::Bgr(3), 3, false},
        {"rgbx", LumaForm::Rgb(8, {.ignored = 1}), 4, true},
        {"bgrx", LumaForm::Bgr(4), 4, false},
    };
    LumaHistogram expected;
    for (std::uint32_t c = 0; c < (1u << 24); ++c)
        ++expected.bins[LumaOfRgb(c >> 16, c >> 8 & 0xFF, c & 0xFF)];
    const std::uint8_t thresholds[] = {0, 29, 76, 128, 150, 226, 254};

    for (bool wide : {true, false}) {
        AllowWideVectors(wide);
        for (const Layout& layout : layouts) {
            SCOPED_TRACE(std::string(layout.name) + (wide ? " with AVX2" : " without AVX2"));
            const auto bytes = static_cast<std::size_t>(layout.pixelBytes);
            std::vector<std::uint8_t> row(kWidth * bytes);
            std::vector<std::uint8_t> lumas(kWidth);
            HistogramCounter counter(layout.form);
            std::vector<InkCounter> inkCounters;
            for (std::uint8_t n : thresholds)
                inkCounters.emplace_back(layout.form, n);
            std::vector<std::uint64_t> ink(std::size(thresholds));
            for (std::uint32_t y = 0; y < kRows; ++y) {
                for (std::uint32_t x = 0; x < kWidth; ++x) {
                    const std::uint32_t c = ColourAt(y, x);
                    std::uint8_t* at = row.data() + x * bytes;
                    at[layout.redFirst ? 0 : 2] = static_cast<std::uint8_t>(c >> 16);
                    at[1] = static_cast<std::uint8_t>(c >> 8);
                    at[layout.redFirst ? 2 : 0] = static_cast<std::uint8_t>(c);
                    if (bytes == 4)
                        at[3] = static_cast<std::uint8_t>(x * 37 + y); // not looked at
                }
                layout.form.Lumas(row.data(), 0, kWidth, lumas.data());
                for (std::uint32_t x = 0; x < kWidth; ++x) {
                    const std::uint32_t c = ColourAt(y, x);
                    ASSERT_EQ(lumas[x], LumaOfRgb(c >> 16, c >> 8 & 0xFF, c & 0xFF))
                        << "colour " << std::hex << c;
                }
                counter.AddRow(row.data(), kWidth);
                for (std::size_t i = 0; i < std::size(thresholds); ++i)
                    ink[i] += inkCounters[i].Count(row.data(), kWidth);
            }
            EXPECT_EQ(counter.Histogram(), expected);
            for (std::size_t i = 0; i < std::size(thresholds); ++i)
                EXPECT_EQ(ink[i], expected.AtMost(thresholds[i])) << "at most " << int(thresholds[i]);
        }
    }
    AllowWideVectors(true);
}

} // namespace
