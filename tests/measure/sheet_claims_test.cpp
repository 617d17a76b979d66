// The work on a sheet follows the file's bytes, not the size its header
// claims: the column steps, by which the window hears of progress and stops a
// count, are paced by the pixel data behind them; the tallest sheets decode.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "measure/sheet.h"
#include "measure/sheet_rows.h"
#include "testing/png_test_files.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

std::string Code(int count, int value)
{
    return {static_cast<char>(count), static_cast<char>(value)};
}

// n ends of line: one stored row each, nothing black.
std::string EndsOfLine(std::size_t n)
{
    return std::string(2 * n, '\0');
}

struct PacingCase {
    const char* name;
    std::string file;
    std::int32_t black;
    std::int64_t fewestSteps;
    std::int64_t mostSteps;
};

TEST(SheetPacing, StepsFollowThePixelDataNotTheClaimedColumns)
{
    const std::string black3 = Code(3, 1);
    RawSheet noRows;
    noRows.width = INT32_MAX;
    noRows.height = 0;
    RawSheet sevenNoRows = noRows;
    sevenNoRows.width = 7;
    const PacingCase cases[] = {
        // An ordinary scan gets one step per column, as it always did.
        {"40 x 30 greys", WriteSheet(PatternMask(40, 30), SheetForm::Gray8),
         std::int32_t(CountMask(PatternMask(40, 30))), 40, 40},
        {"300 x 200 run-length", WriteSheet(PatternMask(300, 200), SheetForm::Rle8),
         std::int32_t(CountMask(PatternMask(300, 200))), 300, 300},
        // A few bytes of codes claiming 2^31 - 1 columns: a few steps.
        {"run-length, 2^31 - 1 columns, one row", CodedSheet(8, INT32_MAX, 1, black3 + Code(0, 1)),
         3, 1, 8},
        {"run-length, 2^31 - 1 columns, codes to the end of the row",
         CodedSheet(8, INT32_MAX, 1, black3 + Code(0, 2) + Code(255, 0) + black3 + Code(0, 0)), 6, 1, 16},
        // Plain rows hold their pixels: one step per column, however few rows.
        {"1-bit, 100003 x 1", WriteSheet(Mask::Blank(100003, 1), SheetForm::Mono1), 0, 100003,
         100003},
        // No rows, no data: one step for all the columns.
        {"2^31 - 1 columns, no rows", WriteRawSheet(noRows), 0, 1, 1},
        {"7 columns, no rows", WriteRawSheet(sevenNoRows), 0, 1, 1},
        // One column over 4 MiB of codes: a step every 256 KiB at least.
        {"one column, 2^21 rows", CodedSheet(8, 1, 1 << 21, EndsOfLine((1 << 21) - 1) + Code(1, 1)),
         1, 8, 17},
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Counted counted = LoadAndCountBytes(c.file);
        EXPECT_EQ(counted.black, c.black);
        EXPECT_GE(counted.steps, c.fewestSteps);
        EXPECT_LE(counted.steps, c.mostSteps);
    }
}

// The same for PNG (and TIFF, which shares the pacing): a row of 2^25 blank
// columns deflated into 4 KiB pays for a step per stored bit, and the one
// every 256 Ki pixels.
TEST(SheetPacing, CompressedRowsPayForTheirStepsWithTheirBytes)
{
    PngPicture grey;
    grey.width = 40;
    grey.height = 30;
    for (const bool black : PatternMask(40, 30).black)
        grey.values.push_back(black ? 0 : 255);
    constexpr std::uint32_t kWide = 1u << 25;
    const std::string blank = std::string(kPngSignature, 8)
        + PngChunk("IHDR", PngHeaderData(kWide, 1, 1, 0, false))
        + PngChunk("IDAT", ZlibCompress('\0' + std::string(kWide / 8, '\xff')))
        + PngChunk("IEND", "");
    const auto bytes = static_cast<std::int64_t>(blank.size());
    const PacingCase cases[] = {
        {"40 x 30 greys", PngBytes(grey), std::int32_t(CountMask(PatternMask(40, 30))), 40, 40},
        {"2^25 x 1 blank, deflated", blank, 0, 1, 8 * bytes + (kWide >> 18) + 1},
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Counted counted = LoadAndCountBytes(c.file, "sheet.png");
        EXPECT_EQ(counted.black, c.black);
        EXPECT_GE(counted.steps, c.fewestSteps);
        EXPECT_LE(counted.steps, c.mostSteps);
    }
}

TEST(SheetPacing, AStepStopsACountInsideItsOnlyColumn)
{
    struct Stop { };
    SheetPicture picture;
    const std::string codes = EndsOfLine((1 << 21) - 1) + Code(1, 1);
    LoadSheetFromMemory(picture, CodedSheet(8, 1, 1 << 21, codes), "tall.bmp");
    int steps = 0;
    EXPECT_THROW(CountWrittenPixels(picture, [&steps] {
                     if (++steps == 2)
                         throw Stop{};
                 }),
                 Stop);
    EXPECT_EQ(steps, 2);
}

// A PNG of a few very wide rows whose data ends after its second row: a step
// comes within the first rows, before the damage further on is met.
TEST(SheetPacing, AStepStopsACountOfFewWideRowsBeforeLaterDamage)
{
    struct Stop { };
    constexpr std::uint32_t kWidth = 1u << 21;
    std::string rows;
    for (int row = 0; row < 2; ++row)
        rows += '\0' + std::string(kWidth / 8, '\xff'); // filter 0, white
    const std::string png = std::string(kPngSignature, 8)
        + PngChunk("IHDR", PngHeaderData(kWidth, 4, 1, 0, false))
        + PngChunk("IDAT", ZlibCompress(rows)) + PngChunk("IEND", "");
    SheetPicture picture;
    LoadSheetFromMemory(picture, png, "wide.png");
    EXPECT_THROW(CountWrittenPixels(picture, [] { throw Stop{}; }), Stop);
}

TEST(SheetClaims, TheTallestSheetsRowsComeTopFirst)
{
    // 1 x (2^31 - 1): the last block of rows ends at the largest row number.
    struct Enough { };
    const std::string end = Code(0, 1);
    for (const std::string& codes : {Code(1, 1) + end, Code(0, 0) + Code(1, 1) + end, end}) {
        SheetPicture picture;
        LoadSheetFromMemory(picture, CodedSheet(8, 1, INT32_MAX, codes), "tall.bmp");
        std::vector<std::int32_t> rows;
        const auto visit = [&rows](std::int32_t y, std::span<const std::uint32_t>) {
            rows.push_back(y);
            if (rows.size() == 3)
                throw Enough{};
        };
        EXPECT_THROW(VisitSheetRows(picture, visit), Enough);
        EXPECT_EQ(rows, (std::vector<std::int32_t>{0, 1, 2}));
    }
}

} // namespace
