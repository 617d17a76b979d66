/*
 * Checks how the viewer turns a sheet into a picture of counted, dark and paper pixels, and how
 * that picture is scaled for the screen. The sheet tests write a bitmap file, load it, build the
 * mark image and read a pixel's class back from its shown colour. The rendering tests skip the
 * sheet and set marks on a white image themselves. In both, a mark has to survive reduction in the
 * place its pixel belongs to.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <random>
#include <set>

#include "measure/sheet_rows.h"
#include "testing/sheet_test_support.h"
#include "viewer/mark_image.h"
#include "viewer/mark_rendering.h"
#include "viewer/sheet_marks.h"

using tavo::SheetPicture;
using tavo::testing::Mask;
using tavo::testing::RawSheet;
using tavo::testing::Rgb24Sheet;
using tavo::testing::SheetForm;
using tavo::testing::TempDir;
using tavo::viewer::BuildMarkImage;
using tavo::viewer::ClassOfShownColour;
using tavo::viewer::kCountedColour;
using tavo::viewer::kDarkColour;
using tavo::viewer::MarkClass;
using tavo::viewer::PaperTone;
using tavo::viewer::RenderMarks;

namespace {

MarkClass ClassAt(const QImage& image, int x, int y)
{
    return ClassOfShownColour(image.pixel(x, y));
}

std::uint32_t ShownAt(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

SheetPicture Load(const std::string& path)
{
    SheetPicture picture;
    tavo::LoadSheet(picture, path);
    return picture;
}

QImage WholeSheet(const SheetPicture& picture, int factor)
{
    return BuildMarkImage(picture, QRect(0, 0, picture.Width(), picture.Height()), factor);
}

// ---- Every stored form, pixel by pixel at full resolution ----

class MarkImageFormTest : public ::testing::TestWithParam<SheetForm> {};

TEST_P(MarkImageFormTest, CountedNearBlackAndWhiteLandInTheirClasses)
{
    const SheetForm form = GetParam();
    TempDir dir;
    const Mask mask = tavo::testing::PatternMask(37, 9);
    const SheetPicture picture = Load(dir.Write("sheet.bmp", tavo::testing::WriteSheet(mask, form)));
    const QImage marks = WholeSheet(picture, 1);
    ASSERT_EQ(marks.size(), QSize(37, 9));

    int darkPixels = 0;
    int whitePixels = 0;
    // The colours of the same loaded picture serve as the reference for the dark and paper pixels,
    // while the mask decides the counted ones.
    tavo::VisitSheetRows(picture, [&](std::int32_t y, std::span<const std::uint32_t> colours) {
        for (int x = 0; x < 37; ++x) {
            const std::uint32_t colour = colours[static_cast<std::size_t>(x)];
            const MarkClass shown = ClassAt(marks, x, y);
            if (mask.at(x, y)) {
                EXPECT_EQ(shown, MarkClass::Counted) << x << "," << y;
                continue;
            }
            // Written as blank: never counted; dark exactly when it looks dark.
            const bool noColour = colour > 0xFFFFFF;
            // Values above 0xFFFFFF stand for a pixel with no colour. For the others the strongest
            // channel decides, so a full blue of 0x0000FF is paper although its other channels are
            // 0.
            const std::uint32_t strongest =
                std::max({colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF});
            const MarkClass expected =
                !noColour && strongest < tavo::viewer::kDarkChannelLimit ? MarkClass::Dark : MarkClass::Paper;
            EXPECT_EQ(shown, expected) << x << "," << y << " colour " << std::hex << colour;
            darkPixels += shown == MarkClass::Dark;
            if (noColour || colour == 0xFFFFFF) {
                EXPECT_EQ(ShownAt(marks, x, y), 0xFFFFFFu) << x << "," << y;
                ++whitePixels;
            }
        }
    });
    // Without these counts the test could pass on a pattern that never reached the white or dark
    // case.
    EXPECT_GT(whitePixels, 0);
    // Every form that can hold a near-black writes some among its blank pixels.
    const bool twoColoursOnly =
        form == SheetForm::Mono1 || form == SheetForm::Mono1Inverted || form == SheetForm::Core1;
    if (twoColoursOnly)
        EXPECT_EQ(darkPixels, 0);
    else
        EXPECT_GT(darkPixels, 0);
}

INSTANTIATE_TEST_SUITE_P(AllForms, MarkImageFormTest, ::testing::ValuesIn(tavo::testing::AllSheetForms()),
                         [](const auto& info) { return std::string(tavo::testing::SheetFormName(info.param)); });

// ---- Known colours ----

TEST(MarkImageTest, ShowsKnownColoursInTheirClasses)
{
    TempDir dir;
    // A single channel of 1, as in 0x000001, is enough to keep a pixel from counting. 0x5F5F5F and
    // 0x606060 lie on either side of the limit between dark and paper.
    const SheetPicture picture = Load(dir.Write(
        "colours.bmp", Rgb24Sheet({{0x000000, 0x010101, 0x000001, 0x5F5F5F, 0x606060, 0xFFFFFF, 0xC0C0C0}})));
    const QImage marks = WholeSheet(picture, 1);
    EXPECT_EQ(ShownAt(marks, 0, 0), kCountedColour);
    EXPECT_EQ(ShownAt(marks, 1, 0), kDarkColour);
    EXPECT_EQ(ShownAt(marks, 2, 0), kDarkColour);
    EXPECT_EQ(ShownAt(marks, 3, 0), kDarkColour);
    EXPECT_EQ(ShownAt(marks, 4, 0), PaperTone(0x60, 0x60, 0x60));
    EXPECT_EQ(ShownAt(marks, 5, 0), 0xFFFFFFu);
    EXPECT_EQ(ShownAt(marks, 6, 0), PaperTone(0xC0, 0xC0, 0xC0));
}

TEST(MarkImageTest, TheTableEntryDecidesNotTheIndex)
{
    // Index 3 holds black; index 0 holds a near-black; index 9 lies past the table.
    RawSheet sheet;
    sheet.width = 4;
    sheet.height = 1;
    sheet.bitCount = 8;
    // Eight bits can name 256 entries but only four are stored, so indices 4 to 255 have no
    // colour.
    sheet.colourCount = 4;
    sheet.palette = {0x010101, 0xFFFFFF, 0x808080, 0x000000};
    sheet.pixels = tavo::testing::PackRows({{3, 0, 9, 1}}, 8);
    TempDir dir;
    const SheetPicture picture = Load(dir.Write("table.bmp", tavo::testing::WriteRawSheet(sheet)));
    const QImage marks = WholeSheet(picture, 1);
    EXPECT_EQ(ClassAt(marks, 0, 0), MarkClass::Counted);
    EXPECT_EQ(ClassAt(marks, 1, 0), MarkClass::Dark);
    EXPECT_EQ(ShownAt(marks, 2, 0), 0xFFFFFFu);
    EXPECT_EQ(ShownAt(marks, 3, 0), 0xFFFFFFu);
}

// ---- Reduction and regions ----

// 10 x 10 white, counted at (7, 3), dark at (2, 2), counted and dark in the
// block at (4..7, 4..7), a mid grey at (9, 9).
std::vector<std::vector<std::uint32_t>> BlockRows()
{
    std::vector<std::vector<std::uint32_t>> rows(10, std::vector<std::uint32_t>(10, 0xFFFFFF));
    // The row comes first, so [3][7] is the pixel at x 7, y 3.
    rows[3][7] = 0x000000;
    rows[2][2] = 0x101010;
    rows[5][5] = 0x010101;
    rows[6][6] = 0x000000;
    rows[9][9] = 0x808080;
    return rows;
}

TEST(MarkImageTest, ABlockShowsItsStrongestMark)
{
    TempDir dir;
    const SheetPicture picture = Load(dir.Write("blocks.bmp", Rgb24Sheet(BlockRows())));
    const QImage marks = WholeSheet(picture, 4);
    ASSERT_EQ(marks.size(), QSize(3, 3)); // the last blocks are cut to 2 pixels
    // Ten pixels make blocks of 4, 4 and 2. (2, 2) falls in block (0, 0), (7, 3) in block (1, 0),
    // and both (5, 5) and (6, 6) in block (1, 1).
    EXPECT_EQ(ClassAt(marks, 0, 0), MarkClass::Dark);
    EXPECT_EQ(ClassAt(marks, 1, 0), MarkClass::Counted);
    EXPECT_EQ(ClassAt(marks, 1, 1), MarkClass::Counted); // counted wins over dark
    // Paper shows the mean of its pixels: three white, one grey of 0x80.
    const std::uint32_t mean = (3 * 0xFF + 0x80) / 4;
    // (765 + 128) / 4 is 223, rounded down. The corner block holds four pixels, so the sum is
    // divided by 4 and not by the 16 of a full block.
    EXPECT_EQ(ShownAt(marks, 2, 2), PaperTone(mean, mean, mean));
    for (const QPoint white : {QPoint(2, 0), QPoint(0, 1), QPoint(2, 1), QPoint(0, 2), QPoint(1, 2)})
        EXPECT_EQ(ShownAt(marks, white.x(), white.y()), 0xFFFFFFu) << white.x() << "," << white.y();
}

TEST(MarkImageTest, ARegionIsCutFromTheSheet)
{
    TempDir dir;
    const SheetPicture picture = Load(dir.Write("blocks.bmp", Rgb24Sheet(BlockRows())));
    // Columns 5 to 8 and rows 1 to 3: the counted pixel (7, 3) moves to (2, 2), and the marks at
    // (5, 5) and (6, 6) stay outside.
    const QImage full = BuildMarkImage(picture, QRect(5, 1, 4, 3), 1);
    ASSERT_EQ(full.size(), QSize(4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(ClassAt(full, x, y), x == 2 && y == 2 ? MarkClass::Counted : MarkClass::Paper);

    // Blocks are laid from the region's corner and not the sheet's: (5, 5) lies 3 in from (2, 2),
    // so it falls in block 3 / 2 = 1. Counted from the sheet's corner it would be block 2.
    const QImage reduced = BuildMarkImage(picture, QRect(2, 2, 8, 8), 2);
    ASSERT_EQ(reduced.size(), QSize(4, 4));
    EXPECT_EQ(ClassAt(reduced, 0, 0), MarkClass::Dark);    // (2, 2)
    EXPECT_EQ(ClassAt(reduced, 2, 0), MarkClass::Counted); // (7, 3)
    EXPECT_EQ(ClassAt(reduced, 1, 1), MarkClass::Dark);    // (5, 5)
    EXPECT_EQ(ClassAt(reduced, 2, 2), MarkClass::Counted); // (6, 6)

    // A region reaching past the sheet is cut to it; one outside gives nothing.
    EXPECT_EQ(BuildMarkImage(picture, QRect(8, 8, 10, 10), 1).size(), QSize(2, 2));
    EXPECT_TRUE(BuildMarkImage(picture, QRect(20, 20, 5, 5), 1).isNull());
}

TEST(MarkImageTest, OverviewFactorBringsTheLongSideWithinTheBound)
{
    // The factor is the longer side divided by 2048, rounded up: 7016 / 2048 is 3.43 and gives 4,
    // 14032 / 2048 is 6.85 and gives 7. Either side may be the longer one.
    EXPECT_EQ(tavo::viewer::OverviewFactor(2048, 100), 1);
    EXPECT_EQ(tavo::viewer::OverviewFactor(100, 2049), 2);
    EXPECT_EQ(tavo::viewer::OverviewFactor(4960, 7016), 4);
    EXPECT_EQ(tavo::viewer::OverviewFactor(9920, 14032), 7);
    EXPECT_EQ(tavo::viewer::OverviewFactor(46341, 46340), 23);
}

TEST(MarkImageTest, TheOverviewOfALargeSheetStaysWithinItsBound)
{
    constexpr int kWidth = 6000;
    constexpr int kHeight = 8000;
    Mask mask = Mask::Blank(kWidth, kHeight);
    // At factor 4, row 5001 shares its blocks with the white rows 5000, 5002 and 5003, so the
    // stroke would fade to a grey if blocks were averaged.
    for (int x = 100; x < 5900; ++x)
        mask.black[static_cast<std::size_t>(5001) * kWidth + x] = true; // a stroke one pixel thin
    mask.black.back() = true;                                            // the last pixel alone
    TempDir dir;
    const SheetPicture picture =
        Load(dir.Write("large.bmp", tavo::testing::WriteSheet(mask, SheetForm::Mono1)));

    const int factor = tavo::viewer::OverviewFactor(kWidth, kHeight);
    const QImage overview = WholeSheet(picture, factor);
    EXPECT_LE(std::max(overview.width(), overview.height()), tavo::viewer::kOverviewLongSide);
    EXPECT_LE(overview.sizeInBytes(), qsizetype{4} * tavo::viewer::kOverviewLongSide * tavo::viewer::kOverviewLongSide);
    EXPECT_EQ(overview.size(), QSize(1500, 2000));
    EXPECT_EQ(ClassAt(overview, 1499, 1999), MarkClass::Counted);
    EXPECT_EQ(ClassAt(overview, 750, 5001 / 4), MarkClass::Counted);
    // The next row of blocks covers rows 5004 to 5007, so the stroke must not spread into it.
    EXPECT_EQ(ClassAt(overview, 750, 5001 / 4 + 1), MarkClass::Paper);
}

// ---- Rendering to the screen ----

QImage PaperImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xFFFFFFFF);
    return image;
}

TEST(RenderMarksTest, ASingleCountedPixelSurvivesReduction)
{
    QImage source = PaperImage(1000, 1000);
    source.setPixel(505, 507, 0xFF000000 | kCountedColour);
    source.setPixel(100, 100, 0xFF000000 | kDarkColour);
    const QImage shown = RenderMarks(source, QRectF(0, 0, 1000, 1000), QSize(100, 100));
    ASSERT_EQ(shown.size(), QSize(100, 100));
    int counted = 0;
    int dark = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            counted += ClassAt(shown, x, y) == MarkClass::Counted;
            dark += ClassAt(shown, x, y) == MarkClass::Dark;
        }
    // Each shown pixel stands for 10 x 10 source pixels. Exactly one of each class means that a
    // mark is neither lost nor spread to a neighbour.
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(dark, 1);
    EXPECT_EQ(ClassAt(shown, 50, 50), MarkClass::Counted);
    EXPECT_EQ(ClassAt(shown, 10, 10), MarkClass::Dark);
}

TEST(RenderMarksTest, EverySourcePixelBelongsToExactlyOneShownPixel)
{
    std::mt19937 random(7);
    QImage source = PaperImage(1000, 1);
    std::set<int> expected;
    for (int i = 0; i < 60; ++i) {
        const int x = static_cast<int>(random() % 1000);
        source.setPixel(x, 0, 0xFF000000 | kCountedColour);
        // 1000 pixels onto 333 is no whole ratio, so a shown pixel takes three or four. Pixel 2
        // gives 2.5 * 0.333 = 0.83 and goes to 0; pixel 3 gives 1.17 and goes to 1. Marks that
        // share a shown pixel merge in the set.
        expected.insert(static_cast<int>((x + 0.5) * 333 / 1000)); // where its centre falls
    }
    const QImage shown = RenderMarks(source, QRectF(0, 0, 1000, 1), QSize(333, 1));
    std::set<int> seen;
    for (int x = 0; x < 333; ++x)
        if (ClassAt(shown, x, 0) == MarkClass::Counted)
            seen.insert(x);
    // Equal sets rule out both lost marks and marks shown in a second place.
    EXPECT_EQ(seen, expected);
}

TEST(RenderMarksTest, EnlargingRepeatsEachPixel)
{
    QImage source = PaperImage(4, 4);
    source.setPixel(2, 1, 0xFF000000 | kCountedColour);
    // The part (1, 0) to (3, 2) shown three times as large.
    const QImage shown = RenderMarks(source, QRectF(1, 0, 2, 2), QSize(6, 6));
    // Source pixel (2, 1) is the second column and second row of the part, so it fills shown
    // pixels 3 to 5 both ways.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(ClassAt(shown, x, y), x >= 3 && y >= 3 ? MarkClass::Counted : MarkClass::Paper)
                << x << "," << y;
}

} // namespace
