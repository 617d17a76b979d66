// The PNG reader: every colour type and depth, interlaced or not, against the
// picture it was written from; palettes. (The files real writers made, the
// compatibility table: every_reader_test.) The count and the viewer's rows agree.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "measure/errors/error.h"
#include "measure/formats/png/png_reader.h"
#include "measure/io/byte_source.h"
#include "measure/sheet_rows.h"
#include "testing/png_test_files.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

// One picture read both ways: the count from its own call, the mask and colours from the decoded
// rows.
struct Read {
    std::uint64_t counted = 0;
    Mask shown;
    std::vector<std::uint32_t> colours; // every pixel, row by row
};

// Failures are not caught here, so an unreadable file ends the calling test with the exception.
Read ReadPng(const std::string& path)
{
    const auto opened = FileSource::Open(path);
    const ByteSource& file = *opened;
    const png::PngLayout layout = png::ReadPngLayout(file);
    Read read;
    read.counted = png::CountBlackInPng(file, layout, {});
    read.shown = Mask::Blank(layout.width, layout.height);
    // The row expected next: rows must come from the top down, each once, for interlaced files
    // too.
    std::int32_t next = 0;
    png::DecodePngRows(file, layout, [&](std::int32_t y, std::span<const std::uint32_t> colours) {
        EXPECT_EQ(y, next++);
        EXPECT_EQ(colours.size(), static_cast<std::size_t>(layout.width));
        for (std::size_t x = 0; x < colours.size(); ++x) {
            // Only a colour of exactly 0 is black; a near-black such as 0x000100 is blank.
            read.shown.black[static_cast<std::size_t>(y) * colours.size() + x] = colours[x] == 0;
            read.colours.push_back(colours[x]);
        }
    });
    // Catches rows missing at the bottom, which the check inside the callback cannot see.
    EXPECT_EQ(next, layout.height);
    return read;
}

// A pixel is given as its stored samples, one per channel: {0, 255} is grey 0 with full alpha, and
// a palette form has a single index.
struct FormCase {
    int colourType;
    int bits;
    std::vector<std::uint32_t> black;
    std::vector<std::vector<std::uint32_t>> blanks; // the near-blacks among them
};

// Black needs every colour channel at 0 and, where there is alpha, full alpha. The 16-bit blanks
// include samples such as 1 and 255, whose high byte is 0: a reader that kept only the high byte
// would take them for black.
std::vector<FormCase> FormCases()
{
    return {
        {0, 1, {0}, {{1}}},
        {0, 2, {0}, {{3}, {1}}},
        {0, 4, {0}, {{15}, {1}}},
        {0, 8, {0}, {{255}, {1}}},
        {0, 16, {0}, {{65535}, {1}, {255}}},
        {4, 8, {0, 255}, {{1, 0}, {255, 255}}},
        {4, 16, {0, 65535}, {{1, 65535}, {0, 0}, {0, 65534}}},
        {2, 8, {0, 0, 0}, {{255, 255, 255}, {0, 0, 1}, {1, 0, 0}}},
        {2, 16, {0, 0, 0}, {{0, 0, 1}, {0, 255, 0}, {65535, 65535, 65535}}},
        {6, 8, {0, 0, 0, 255}, {{0, 1, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 0}, {0, 0, 0, 254}}},
        {6, 16, {0, 0, 0, 65535}, {{256, 0, 0, 0}}},
        // Palettes: entries 0 and 2 black, 1 white, 3 near-black (1-bit: the first
        // two); 5 and 200 are past the table.
        {3, 1, {0}, {{1}}},
        {3, 2, {2}, {{1}, {3}}},
        {3, 4, {0}, {{1}, {3}, {5}}},
        {3, 8, {2}, {{1}, {3}, {200}}},
    };
}

TEST(PngReader, EveryFormCountsExactlyThePixelsItShowsBlack)
{
    TempDir dir;
    // The small sizes leave some interlace passes without pixels: 1 by 1 fills only the first, and
    // at width 3 the second, which starts at column 4, is empty. A width of 37 also ends 1-bit
    // rows within a byte.
    for (const auto& [width, height] : {std::pair{37, 23}, std::pair{1, 1}, std::pair{70, 5},
                                        std::pair{3, 9}}) {
        const Mask mask = PatternMask(width, height);
        for (const FormCase& form : FormCases()) {
            for (const bool interlaced : {false, true}) {
                SCOPED_TRACE(std::to_string(form.colourType) + "/" + std::to_string(form.bits)
                             + (interlaced ? " interlaced " : " ") + std::to_string(width));
                PngPicture drawing;
                drawing.width = static_cast<std::uint32_t>(width);
                drawing.height = static_cast<std::uint32_t>(height);
                drawing.colourType = form.colourType;
                drawing.bits = form.bits;
                drawing.interlaced = interlaced;
                if (form.colourType == 3) {
                    drawing.palette = {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {0, 1, 0}};
                    // A 1-bit index reaches two entries, so the table is cut to min(4, 2) = 2;
                    // deeper forms keep all four.
                    drawing.palette.resize(std::min<std::size_t>(4, 1u << form.bits));
                }
                for (std::size_t i = 0; i < mask.black.size(); ++i) {
                    // Blank pixels take the form's blanks in turn by position: with three of them,
                    // pixel 4 gets number 4 % 3 = 1. Each pixel adds as many samples as the form
                    // has channels.
                    const auto& pixel = mask.black[i] ? form.black
                                                      : form.blanks[i % form.blanks.size()];
                    drawing.values.insert(drawing.values.end(), pixel.begin(), pixel.end());
                }
                const Read read = ReadPng(dir.Write("sheet.png", PngBytes(drawing)));
                EXPECT_EQ(read.counted, static_cast<std::uint64_t>(CountMask(mask)));
                EXPECT_TRUE(read.shown.black == mask.black);
            }
        }
    }
}

TEST(PngReader, AnIndexPastThePaletteIsBlankPaper)
{
    TempDir dir;
    PngPicture drawing;
    drawing.width = 4;
    drawing.height = 1;
    drawing.colourType = 3;
    drawing.bits = 8;
    drawing.palette = {{0, 0, 0}, {1, 1, 1}};
    // Index 2 is the first past the two entries and 255 the greatest an 8-bit sample holds.
    drawing.values = {0, 1, 2, 255};
    const Read read = ReadPng(dir.Write("past.png", PngBytes(drawing)));
    // Only index 0 counts. Entry 1 is near-black, and the two indices past the table must not be
    // taken for black.
    EXPECT_EQ(read.counted, 1u);
    EXPECT_EQ(read.colours, (std::vector<std::uint32_t>{0, 0x010101, kSheetPastTable,
                                                        kSheetPastTable}));
}

TEST(PngReader, ProgressCountsStoredRowsUpToTheWhole)
{
    TempDir dir;
    for (const bool interlaced : {false, true}) {
        PngPicture drawing;
        drawing.width = 5;
        drawing.height = 1000;
        drawing.interlaced = interlaced;
        // Every sample is 0, so all 5 * 1000 pixels are black and the count must be 5000.
        drawing.values.assign(5000, 0);
        const std::string path = dir.Write("tall.png", PngBytes(drawing));
        const auto opened = FileSource::Open(path);
        const ByteSource& file = *opened;
        std::vector<std::uint64_t> done;
        std::uint64_t lastTotal = 0;
        EXPECT_EQ(png::CountBlackInPng(file, png::ReadPngLayout(file),
                                       [&](std::uint64_t d, std::uint64_t total) {
                                           lastTotal = total;
                                           done.push_back(d);
                                       }),
                  5000u);
        // Stops the test here if progress was never reported, since back() on an empty vector is
        // undefined.
        ASSERT_FALSE(done.empty());
        // Equal neighbours pass: progress may repeat a value but not fall back.
        EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
        EXPECT_EQ(done.back(), lastTotal);
        // A lower bound only, because an interlaced picture stores more pass rows than it has
        // rows: the last two passes alone have 500 each here.
        EXPECT_GE(lastTotal, 1000u);
    }
}

TEST(PngReader, AnInterlacedPageTallerThanOneBandIsShownWhole)
{
    TempDir dir;
    // 1.2 MiB a row as stored: two bands, each decoded from the start.
    PngPicture drawing;
    drawing.width = 200000;
    // Row 8 starts a second 8-row interlace tile, so the picture does not end on a tile boundary.
    drawing.height = 9;
    drawing.colourType = 2;
    // Three samples of two bytes make 200000 * 6 = 1,200,000 bytes a row, 10,800,000 for the nine.
    drawing.bits = 16;
    drawing.interlaced = true;
    const Mask mask = PatternMask(static_cast<std::int32_t>(drawing.width), 9);
    // Blank pixels are 1 of 65535 in all three channels, the nearest grey to black, so any loss of
    // the low byte would show up as extra black.
    for (const bool black : mask.black)
        drawing.values.insert(drawing.values.end(), 3, black ? 0 : 1);
    const Read read = ReadPng(dir.Write("wide.png", PngBytes(drawing)));
    // Checked apart from the mask below, so a failure tells whether the count or the rows went
    // wrong.
    EXPECT_EQ(read.counted, static_cast<std::uint64_t>(CountMask(mask)));
    EXPECT_TRUE(read.shown.black == mask.black);
}

} // namespace
