// Sheets written by the BMP writers found on Debian (ImageMagick, netpbm,
// Pillow, Qt), in every form each offers, with the pure-black count two other
// readers agreed on when the files were made (tests/data/bmp-writers/make.sh).
// Read here with our reader only: the count, and the rows the viewer is handed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "measure/sheet_rows.h"
#include "tests/measure/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

struct WrittenSheet {
    std::string file;
    std::int32_t width = 0, height = 0, black = 0;
};

std::vector<WrittenSheet> ReadCounts(const std::string& folder)
{
    std::ifstream in(folder + "/counts.txt");
    std::vector<WrittenSheet> sheets;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        WrittenSheet sheet;
        fields >> sheet.file >> sheet.width >> sheet.height >> sheet.black;
        sheets.push_back(sheet);
    }
    return sheets;
}

TEST(SheetWriters, EveryWriterAndFormCountsAsOtherReadersDecodeIt)
{
    const std::string folder = TAVO_BMP_WRITERS_DIR;
    const std::vector<WrittenSheet> sheets = ReadCounts(folder);
    ASSERT_FALSE(sheets.empty()) << "no counts in " << folder;
    for (const WrittenSheet& expected : sheets) {
        SCOPED_TRACE(expected.file);
        const std::string path = folder + "/" + expected.file;
        Counted counted;
        if (const std::string message = MessageOf([&] { counted = LoadAndCount(path); });
            !message.empty()) {
            ADD_FAILURE() << message;
            continue;
        }
        EXPECT_EQ(counted.width, expected.width);
        EXPECT_EQ(counted.height, expected.height);
        EXPECT_EQ(counted.black, expected.black);
        EXPECT_EQ(counted.steps, expected.width);

        SheetPicture picture;
        LoadSheet(picture, path);
        std::int32_t shownBlack = 0, rows = 0;
        VisitSheetRows(picture, [&](std::int32_t, std::span<const std::uint32_t> colours) {
            ++rows;
            for (const std::uint32_t colour : colours)
                shownBlack += colour == 0;
        });
        EXPECT_EQ(rows, expected.height);
        EXPECT_EQ(shownBlack, expected.black);
    }
}

} // namespace
