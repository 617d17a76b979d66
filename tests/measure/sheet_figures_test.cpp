// A sheet's figures: pixel total, ratio, lisanza in VoK and mVoK, each the
// nearest extended value.
#include <gtest/gtest.h>

#include <climits>

#include "measure/sheet.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

TEST(SheetFigures, BlackWhiteBlackFromASheet)
{
    Mask mask = Mask::Blank(3, 1);
    mask.black = {true, false, true};
    const Counted counted = LoadAndCountBytes(WriteSheet(mask, SheetForm::Mono1Inverted));
    const SheetFigures f = FormSheetFigures(counted.black, counted.width, counted.height);

    EXPECT_EQ(f.BlackPixels, 2);
    EXPECT_EQ(f.TotalPixels, 3);
    // The literals were worked out apart from the code, in exact fractions
    // (python3's fractions), each step rounded to the nearest value with a
    // 64-bit significand, ties to even: 2/3, then twice that (dividing by 0.5
    // is exact), then times 1000.
    EXPECT_EQ(f.Ratio, 0x1.5555555555555556p-1L);
    EXPECT_EQ(f.Density, 0x1.5555555555555556p0L);
    EXPECT_EQ(f.MilliDensity, 0x1.4d55555555555556p10L);
    EXPECT_NEAR(static_cast<double>(f.MilliDensity), 1333.3333333333333, 1e-9);
}

TEST(SheetFigures, Table)
{
    struct Case {
        std::int32_t black, width, height;
        std::int32_t total;
        Extended milli;
    };
    // The mVoK of the last two rows were worked out apart from the code, in
    // exact fractions (python3's fractions): black / total rounded to the
    // nearest value with a 64-bit significand (ties to even), doubled, times
    // 1000 and rounded again: 1 / (2^31 - 1) gives 9.31322575049...e-7 mVoK,
    // 7 / 34799360 gives 0.000402306249310... mVoK.
    const Case cases[] = {
        {0, 10, 10, 100, 0.0L},
        {50, 10, 10, 100, 1000.0L}, // half black: one VoK
        {100, 10, 10, 100, 2000.0L},
        {1, 1, INT32_MAX, INT32_MAX, 0x1.f4000003e8000008p-21L},
        {7, 4960, 7016, 34799360, 0x1.a5d942f0b2d56dd6p-12L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.black);
        const SheetFigures f = FormSheetFigures(c.black, c.width, c.height);
        EXPECT_EQ(f.TotalPixels, c.total);
        EXPECT_EQ(f.MilliDensity, c.milli);
    }
}

TEST(SheetFigures, NoPixelsIsAnInvalidOperation)
{
    EXPECT_EQ(MessageOf([] { FormSheetFigures(0, 0, 0); }), "Invalid floating point operation");
    EXPECT_EQ(MessageOf([] { FormSheetFigures(0, 7, 0); }), "Invalid floating point operation");
    EXPECT_EQ(MessageOf([] { FormSheetFigures(0, 0, 7); }), "Invalid floating point operation");
}

TEST(SheetFigures, TheTotalIsA32BitProduct)
{
    // Only reachable by handing in a size no sheet can load with.
    EXPECT_EQ(FormSheetFigures(0, 65536, 32769).TotalPixels, static_cast<std::int32_t>(0x80010000u));
}

} // namespace
