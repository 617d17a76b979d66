// Where the ink lies: the viewer's profiles per pixel row and per pixel column
// come from the same visit of the pixels as its figures, so they add up to the
// count, and each line holds its own counted pixels.
#include <gtest/gtest.h>

#include <random>

#include "testing/png_test_files.h"
#include "testing/tiff_test_files.h"
#include "testing/sheet_test_support.h"
#include "viewer/ink_profiles.h"
#include "viewer/viewed_sheet.h"

namespace {

using namespace tavo;
using namespace tavo::testing;
using tavo::viewer::InkProfileCollector;
using tavo::viewer::InkProfiles;
using tavo::viewer::kMostProfileEntries;

// The expected profile, counted straight from the mask without any of the viewer's code: entry y
// is the number of black pixels in row y.
std::vector<std::int32_t> RowCounts(const Mask& mask)
{
    std::vector<std::int32_t> rows(static_cast<std::size_t>(mask.height));
    for (std::int32_t y = 0; y < mask.height; ++y)
        for (std::int32_t x = 0; x < mask.width; ++x)
            rows[static_cast<std::size_t>(y)] += mask.at(x, y);
    return rows;
}

std::vector<std::int32_t> ColumnCounts(const Mask& mask)
{
    std::vector<std::int32_t> columns(static_cast<std::size_t>(mask.width));
    for (std::int32_t y = 0; y < mask.height; ++y)
        for (std::int32_t x = 0; x < mask.width; ++x)
            columns[static_cast<std::size_t>(x)] += mask.at(x, y);
    return columns;
}

// Adds in 64 bits, like the totals it is compared with, so that many large entries cannot
// overflow.
std::int64_t Sum(const std::vector<std::int32_t>& counts)
{
    std::int64_t sum = 0;
    for (const std::int32_t count : counts)
        sum += count;
    return sum;
}

// Grey samples of the mask: black 0, the rest grey to white (near-blacks
// included, which do not count).
std::vector<std::uint32_t> GreyValues(const Mask& mask, std::uint32_t white)
{
    std::vector<std::uint32_t> values;
    // The rest runs through 1 to white and never reaches 0, so only the mask's black pixels count.
    // With white 255, pixel 36 gives 1 + 252 = 253 and pixel 37 gives 1 + 259 % 255 = 5.
    for (std::size_t i = 0; i < mask.black.size(); ++i)
        values.push_back(mask.black[i] ? 0 : 1 + static_cast<std::uint32_t>(i * 7 % white));
    return values;
}

std::string InterlacedPng(const Mask& mask, int bits)
{
    PngPicture drawing;
    drawing.width = static_cast<std::uint32_t>(mask.width);
    drawing.height = static_cast<std::uint32_t>(mask.height);
    drawing.bits = bits;
    drawing.interlaced = true;
    // One-bit samples can only be 0 or 1 and are filled in below; eight bits give a white of 255.
    drawing.values = bits == 1 ? std::vector<std::uint32_t>() : GreyValues(mask, (1u << bits) - 1);
    if (bits == 1)
        for (const bool black : mask.black)
            drawing.values.push_back(black ? 0 : 1);
    return PngBytes(drawing);
}

// One mask goes through six stored forms, and each must give the same counts. The mask itself is
// the reference, so an error shared by the viewer and the calculation would still show.
TEST(InkProfiles, EachLineHoldsItsCountedPixelsAndTheyAddUpToTheCount)
{
    TempDir dir;
    // 61 pixels at one bit fill seven bytes and five bits, so the rows of the one-bit forms end in
    // padding.
    const Mask mask = PatternMask(61, 47);
    // A TIFF page of several strips, the last one cut short.
    TiffPagePicture strips;
    strips.width = static_cast<std::uint32_t>(mask.width);
    strips.height = static_cast<std::uint32_t>(mask.height);
    // 47 rows make nine strips of five and a last one of two.
    strips.rowsPerStrip = 5;
    strips.values = GreyValues(mask, 255);
    const std::string tiffPath = dir.Path("strips.tif");
    WriteTiff(tiffPath, {strips});
    const struct {
        const char* name;
        std::string bytes;
    } sheets[] = {
        {"mono.bmp", WriteSheet(mask, SheetForm::Mono1)},
        {"rgb.bmp", WriteSheet(mask, SheetForm::Rgb24, {.topDown = true})},
        {"coded.bmp", WriteSheet(mask, SheetForm::Rle8)}, // long stretches come as runs
        {"strips.tif", ""},
        {"interlaced-1.png", InterlacedPng(mask, 1)},
        {"interlaced-8.png", InterlacedPng(mask, 8)},
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        // Empty bytes mark the TIFF, which is already on disk; the other sheets are written now.
        const std::string path = sheet.bytes.empty() ? tiffPath : dir.Path(sheet.name);
        if (!sheet.bytes.empty())
            WriteFile(path, sheet.bytes);
        const viewer::ViewedSheet viewed = viewer::LoadViewedSheet(SheetRef{path});
        const InkProfiles& profiles = viewed.profiles;
        const std::int64_t counted = LoadAndCount(path).black;
        EXPECT_EQ(counted, CountMask(mask));
        EXPECT_EQ(viewed.figures.BlackPixels, counted);
        EXPECT_EQ(Sum(profiles.rows.counts), counted);
        EXPECT_EQ(Sum(profiles.columns.counts), counted);
        // With a step of 1 an entry is one line, so the counts can be compared with the mask's
        // directly.
        EXPECT_EQ(profiles.rows.step, 1);
        EXPECT_EQ(profiles.columns.step, 1);
        EXPECT_EQ(profiles.rows.counts, RowCounts(mask));
        EXPECT_EQ(profiles.columns.counts, ColumnCounts(mask));
    }
}

// A side longer than the profile's entries takes several lines an entry;
// stretches of any length and step land in the entries of their lines.
TEST(InkProfiles, ALongSideGathersSeveralLinesAnEntry)
{
    // Three columns an entry would reach only 3 * kMostProfileEntries and leave five over, so the
    // step has to be 4.
    const std::int32_t width = 3 * kMostProfileEntries + 5; // 4 columns an entry
    const std::int32_t height = 7;
    InkProfileCollector collector(width, height);
    std::vector<std::int64_t> columns(static_cast<std::size_t>(width / 4 + 1));
    std::vector<std::int64_t> rows(height);
    std::mt19937 random(3);
    // Feeds the collector a whole stretch and, beside it, counts the same pixels one at a time. A
    // stretch covers x, x + step and so on, count pixels in all; the position is worked out in 64
    // bits so that the product cannot overflow.
    const auto add = [&](std::int32_t x, std::int32_t y, std::uint32_t step, std::uint32_t count) {
        collector.Add(x, y, step, count);
        for (std::uint32_t i = 0; i < count; ++i)
            ++columns[static_cast<std::size_t>((x + std::int64_t{i} * step) / 4)];
        rows[static_cast<std::size_t>(y)] += count;
    };
    // Within one entry, across two, across many, from and to entry edges.
    add(0, 0, 1, 1);
    add(1, 1, 1, 3);
    add(2, 1, 1, 3);
    // Columns 3 to 11: one lands in entry 0, four in entry 1 and four in entry 2.
    add(3, 2, 1, 9);
    add(4, 2, 1, 8);
    add(8, 3, 1, 4000);
    add(width - 5, 4, 1, 5);
    add(0, 6, 1, static_cast<std::uint32_t>(width));
    for (int i = 0; i < 200; ++i) {
        const auto step = static_cast<std::uint32_t>(1 + random() % 8);
        const auto x = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(width));
        // The most pixels that still fit in the row: with 10 columns right of x and a step of 4
        // that is 10 / 4 + 1 = 3, at offsets 0, 4 and 8. It is at least 1, so the remainder below
        // never divides by zero.
        const auto most = static_cast<std::uint32_t>((width - 1 - x) / static_cast<std::int32_t>(step) + 1);
        add(x, static_cast<std::int32_t>(random() % height), step, 1 + static_cast<std::uint32_t>(random() % std::min(most, 50000u)));
    }
    const std::int64_t counted = collector.Counted();
    const InkProfiles profiles = collector.Take();
    EXPECT_EQ(profiles.columns.step, 4);
    EXPECT_EQ(profiles.rows.step, 1);
    ASSERT_EQ(profiles.columns.counts.size(), columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
        ASSERT_EQ(profiles.columns.counts[i], columns[i]) << i;
    for (std::size_t y = 0; y < rows.size(); ++y)
        EXPECT_EQ(profiles.rows.counts[y], rows[y]);
    EXPECT_EQ(Sum(profiles.columns.counts), counted);
    EXPECT_EQ(Sum(profiles.rows.counts), counted);
}

// The viewer's count comes from its own visit of the pixels: cut anywhere, a
// file gives the viewer the calculation's count or its message.
TEST(InkProfiles, ACutFileGivesTheViewerTheCalculationsCountOrMessage)
{
    TempDir dir;
    const Mask mask = PatternMask(23, 19);
    TiffPagePicture strips;
    strips.width = static_cast<std::uint32_t>(mask.width);
    strips.height = static_cast<std::uint32_t>(mask.height);
    strips.rowsPerStrip = 4;
    strips.compression = 8; // deflate
    strips.values = GreyValues(mask, 255);
    const struct {
        const char* name;
        std::string bytes;
    } sheets[] = {
        {"mono.bmp", WriteSheet(mask, SheetForm::Mono1)},
        {"coded.bmp", WriteSheet(mask, SheetForm::Rle4)},
        {"strips.tif", WriteTiff(dir.Path("whole.tif"), {strips})},
        {"interlaced.png", InterlacedPng(mask, 8)},
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        // Tries at most 97 lengths spread over the file: 1000 bytes give steps of 11, from 1 to
        // 991. Files under 97 bytes are cut at every length.
        for (std::size_t cut = 1; cut < sheet.bytes.size(); cut += 1 + sheet.bytes.size() / 97) {
            SCOPED_TRACE(cut);
            const std::string path = dir.Path(sheet.name);
            WriteFile(path, sheet.bytes.substr(0, cut));
            // A load that fails leaves -1 in place, so a viewer that gives a count where the
            // calculation gives only a message is caught, and the other way round.
            std::int32_t counted = -1;
            const std::string counting = MessageOf([&] { counted = LoadAndCount(path).black; });
            std::int32_t viewed = -1;
            const std::string viewing = MessageOf(
                [&] { viewed = viewer::LoadViewedSheet(SheetRef{path}).figures.BlackPixels; });
            EXPECT_EQ(viewing, counting);
            EXPECT_EQ(viewed, counted);
        }
    }
}

} // namespace
