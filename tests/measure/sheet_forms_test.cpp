// One picture, every form a sheet can be stored in: the same count each time,
// and the viewer's rows show black exactly where the count counts.
#include <gtest/gtest.h>

#include <vector>

#include "measure/io/read_buffer.h"
#include "measure/sheet.h"
#include "measure/sheet_rows.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

// The viewer's picture as a mask: true where a row colour is 0.
Mask ShownBlack(const SheetPicture& picture)
{
    Mask shown = Mask::Blank(picture.Width(), picture.Height());
    // Rows have to come top first, one by one: y must match the counter and the counter must end
    // at the height, so a skipped, repeated or missing last row fails even where its pixels are
    // blank.
    std::int32_t expectedY = 0;
    VisitSheetRows(picture, [&](std::int32_t y, std::span<const std::uint32_t> colours) {
        EXPECT_EQ(y, expectedY++);
        EXPECT_EQ(colours.size(), static_cast<std::size_t>(picture.Width()));
        for (std::size_t x = 0; x < colours.size(); ++x)
            shown.black[static_cast<std::size_t>(y) * colours.size() + x] = colours[x] == 0;
    });
    EXPECT_EQ(expectedY, picture.Height());
    return shown;
}

// bytes: a sheet file's, read from memory.
void ExpectMeasuredAs(const std::string& bytes, const Mask& mask)
{
    SheetPicture picture;
    LoadSheetFromMemory(picture, bytes, "sheet.bmp");
    // A wrong size leaves this helper at once, as the pixels could not be compared one to one; the
    // calling loop still goes on with its next file.
    ASSERT_EQ(picture.Width(), mask.width);
    ASSERT_EQ(picture.Height(), mask.height);
    std::int64_t steps = 0;
    // The callback has to run once for each column, so the steps add up to the width, while the
    // return value is the black count of the whole picture.
    EXPECT_EQ(CountWrittenPixels(picture, [&] { ++steps; }), CountMask(mask));
    EXPECT_EQ(steps, mask.width);
    EXPECT_TRUE(ShownBlack(picture).black == mask.black);
}

struct Layout {
    bool topDown;
    std::uint32_t headerSize;
};

// Six header sizes in two row orders make 12 layouts for a form that is neither coded nor masked.
// A masked form loses size 64 and has 10; a coded one without masks loses the top-down half and
// has 6.
std::vector<Layout> LayoutsOf(SheetForm form)
{
    // The core header stores its height as an unsigned 16-bit number, so it has no negative height
    // to mark a top-down picture.
    if (IsCoreForm(form))
        return {{false, 12}};
    std::vector<Layout> layouts;
    for (const std::uint32_t size : {40u, 52u, 56u, 64u, 108u, 124u}) {
        if (size == 64 && HasMasks(form))
            continue; // compression 3 means something else to an OS/2 2.x header
        layouts.push_back({false, size});
        if (!IsRunLengthForm(form)) // coded bitmaps are always stored bottom up
            layouts.push_back({true, size});
    }
    return layouts;
}

class EveryForm : public ::testing::TestWithParam<SheetForm> {};

// Each form writes the same nine-row mask in each of its layouts, at 15 widths. The mask is made
// once per width, so a failure in a single layout points at how that layout is read.
TEST_P(EveryForm, CountsTheSamePictureInEveryLayoutAndWidth)
{
    const SheetForm form = GetParam();
    // Widths around byte, word and 16-pixel block edges, and one long row.
    for (const std::int32_t width : {1, 2, 7, 8, 9, 15, 16, 17, 31, 33, 47, 64, 65, 130, 1001}) {
        const Mask mask = PatternMask(width, 9);
        for (const Layout& layout : LayoutsOf(form)) {
            SCOPED_TRACE(std::string(SheetFormName(form)) + " width " + std::to_string(width)
                         + " header " + std::to_string(layout.headerSize)
                         + (layout.topDown ? " top-down" : " bottom-up"));
            ExpectMeasuredAs(WriteSheet(mask, form, {layout.topDown, layout.headerSize}), mask);
        }
    }
}

TEST_P(EveryForm, CountsRowsLongerThanTheReadBuffer)
{
    // A row longer than the read buffer is read in pieces of whole pixels:
    // rows over it at 1 bit and from 4 bits on (the core header's largest
    // width stays below it).
    const SheetForm form = GetParam();
    // The factors turn bytes into pixels. At 1 bit, 8 * kBuffer + 3 pixels need kBuffer + 1 bytes;
    // at 4 bits, 2 * kBuffer + 5 pixels need kBuffer + 3. Deeper forms go further over. A change
    // to ReadBuffer::kSize carries through by itself.
    const bool oneBit = form == SheetForm::Mono1 || form == SheetForm::Mono1Inverted;
    constexpr auto kBuffer = static_cast<std::int32_t>(ReadBuffer::kSize);
    const std::int32_t width = IsCoreForm(form) ? 65535
        : oneBit                                ? 8 * kBuffer + 3
                                                : 2 * kBuffer + 5;
    const Mask mask = PatternMask(width, 3);
    ExpectMeasuredAs(WriteSheet(mask, form), mask);
}

// The form's name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sheet, EveryForm, ::testing::ValuesIn(AllSheetForms()),
                         [](const auto& info) { return std::string(SheetFormName(info.param)); });

// ---- The colour table decides, not the index ----

// An 8-bit sheet, one row, from a table and the indices as stored.
std::string IndexedRow(int bitCount, std::vector<std::uint32_t> palette,
                       const std::vector<std::uint32_t>& indices, std::uint32_t colourCount = 0)
{
    RawSheet sheet;
    sheet.width = static_cast<std::int32_t>(indices.size());
    sheet.height = 1;
    sheet.bitCount = static_cast<std::uint16_t>(bitCount);
    sheet.palette = std::move(palette);
    sheet.colourCount = colourCount;
    sheet.pixels = PackRows({indices}, bitCount);
    return WriteRawSheet(sheet);
}

TEST(SheetColourTable, TheEntryDecidesWhichIndicesAreBlack)
{
    struct Case {
        const char* name;
        std::string file;
        std::int32_t black;
    };
    const std::uint32_t white = 0xFFFFFF;
    // Five scattered entries are black, so no single index stands for black. In the row below, 10,
    // 20, 30, 40 and 250 give 5, the 13 further tens give 13, and 11, 0 and 255 are paper: 18.
    std::vector<std::uint32_t> manyBlacks(256, white);
    for (const std::uint32_t i : {10u, 20u, 30u, 40u, 250u})
        manyBlacks[i] = 0;
    std::vector<std::uint32_t> oversized(300, white);
    oversized[1] = 0;

    // The expected number counts pixels whose entry is exactly 0. With a table of two, the indices
    // 0 1 2 255 1 meet the black entry 1 twice, while 2 and 255 have no entry. In the 4-bit row,
    // entries 1 and 2 are black, so 1 2 3 15 0 2 1 gives 4.
    const Case cases[] = {
        {"black at index 0", IndexedRow(1, {0x000000, white}, {0, 1, 0, 1, 0}), 3},
        {"black at index 1", IndexedRow(1, {white, 0x000000}, {0, 1, 0, 1, 0}), 2},
        {"both entries black", IndexedRow(1, {0, 0}, {0, 1, 0, 1, 0}), 5},
        {"no entry black", IndexedRow(1, {white, 0x010101}, {0, 1, 0, 1, 0}), 0},
        {"grey (1,1,1) and colour (0,0,1) are paper",
         IndexedRow(8, {0x010101, 0x000001, 0x000000, 0x000100, 0x010000}, {0, 1, 2, 3, 4, 2}), 2},
        {"five black entries",
         IndexedRow(8, manyBlacks, {10, 20, 30, 40, 250, 11, 0, 255, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}), 18},
        {"an index past a short table is paper",
         IndexedRow(8, {white, 0x000000}, {0, 1, 2, 255, 1}, 2), 2},
        {"a 4-bit index past a short table is paper",
         IndexedRow(4, {white, 0x000000, 0x000000}, {1, 2, 3, 15, 0, 2, 1}), 4},
        {"a table with more entries than the depth addresses",
         IndexedRow(8, oversized, {1, 1, 0, 2}, 300), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadAndCountBytes(c.file).black, c.black);
    }
}

TEST(SheetColourTable, ATableCutShortByTheDataOffsetEndsThere)
{
    // The header declares 256 entries; the pixels begin after the second.
    RawSheet sheet;
    sheet.width = 4;
    sheet.height = 1;
    sheet.bitCount = 8;
    sheet.palette = {0xFFFFFF, 0x000000};
    sheet.pixels = PackRows({{0, 1, 2, 1}}, 8);
    std::string file = WriteRawSheet(sheet);
    // The count is patched into the finished bytes, so the header claims 256 entries while the
    // pixels stay where a table of two put them.
    PutLe32(file, field::kColourCount, 256);
    file.append(1024, '\0'); // room enough for a full table, but after the data offset
    SheetPicture picture;
    LoadSheetFromMemory(picture, file, "short.bmp");
    EXPECT_EQ(CountWrittenPixels(picture, {}), 2);
    std::vector<std::uint32_t> row;
    VisitSheetRows(picture, [&](std::int32_t, std::span<const std::uint32_t> colours) {
        row.assign(colours.begin(), colours.end());
    });
    // Index 2 finds no entry and shows as the marker kSheetPastTable. The marker must differ from
    // 0, or the viewer would show three black pixels where the count has two.
    EXPECT_EQ(row, (std::vector<std::uint32_t>{0xFFFFFF, 0, kSheetPastTable, 0}));
}

// ---- Masks: only red, green and blue bits decide ----

TEST(SheetMasks, OnlyTheColourBitsDecide)
{
    struct Case {
        const char* name;
        std::uint16_t bitCount;
        std::uint32_t headerSize;
        std::uint32_t compression;
        std::array<std::uint32_t, 4> masks;
        std::vector<std::uint32_t> values;
        std::int32_t black;
        std::vector<std::uint32_t> colours;
    };
    // Samples are scaled to 8 bits: a blue of 1 in 15 becomes 0x11. One step of 1023 would round
    // down to 0, yet has to show as 1, since a pixel that is not black must not turn black by
    // scaling. In the last case the header's masks have to be ignored: by them 0x00010000 would be
    // black and 0x00000100 blue, but as 8-8-8 they are red 1 and green 1, and just 0xFF000000 is
    // black.
    const Case cases[] = {
        {"4-4-4 in 16 bits, a top nibble of alpha", 16, 40, 3, {0x0F00, 0x00F0, 0x000F, 0},
         {0xF000, 0x0000, 0x0001, 0x0F00}, 2, {0, 0, 0x000011, 0xFF0000}},
        {"10-10-10 in 32 bits: one step of 1023 is not black", 32, 56, 3,
         {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000},
         {0xC0000000, 0x00000001, 0x3FFFFFFF, 0x00000000}, 2, {0, 0x000001, 0xFFFFFF, 0}},
        {"four masks after a 40-byte header", 32, 40, 6, {0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000},
         {0xFF000000, 0x00000080}, 1, {0, 0x000080}},
        {"a v5 header without bitfields keeps 8-8-8", 32, 124, 0, {0x0000000F, 0x000000F0, 0x00000F00, 0},
         {0x00000100, 0xFF000000, 0x00010000}, 1, {0x000100, 0, 0x010000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawSheet sheet;
        sheet.infoHeaderSize = c.headerSize;
        sheet.width = static_cast<std::int32_t>(c.values.size());
        sheet.height = 1;
        sheet.bitCount = c.bitCount;
        sheet.compression = c.compression;
        sheet.masks = c.masks;
        sheet.pixels = PackRows({c.values}, c.bitCount);
        SheetPicture picture;
        LoadSheetFromMemory(picture, WriteRawSheet(sheet), "masks.bmp");
        EXPECT_EQ(CountWrittenPixels(picture, {}), c.black);
        std::vector<std::uint32_t> row;
        VisitSheetRows(picture, [&](std::int32_t, std::span<const std::uint32_t> colours) {
            row.assign(colours.begin(), colours.end());
        });
        EXPECT_EQ(row, c.colours);
    }
}

// ---- Run-length escapes: pixels the codes never set are paper ----

TEST(SheetRunLength, EscapesLeaveUnsetPixelsBlank)
{
    // As the expected rows show, indices 1 and 3 of kFourShades are black, 0 is white and 2 is the
    // near-black g. A pixel the codes skip must come as u, not as the white of index 0.
    constexpr std::uint32_t u = kSheetNeverSet;
    constexpr std::uint32_t w = 0xFFFFFF;
    constexpr std::uint32_t g = 0x010101;
    struct Case {
        const char* name;
        std::string file;
        std::int32_t black;
        std::vector<std::vector<std::uint32_t>> rows; // top to bottom
    };
    // Codes fill the picture from the bottom row up, while the expected rows are listed from the
    // top. In the delta case one pixel leaves x at 1; the delta moves it to 3, one row up, and the
    // literal fills 3 to 5. In the last case the run 0x13 gives 1 3 1, and the literal of five
    // takes the nibbles 0 1 2 3 1; its spare nibble and the pad byte must not become pixels.
    const Case cases[] = {
        {"runs, an early end of line, the end of bitmap", CodedSheet(8, 5, 3, Bytes({
             3, 1, 2, 2, 0, 0,       // bottom row: 1 1 1 2 2
             2, 3, 0, 0,             // middle row: 3 3, then the line ends
             0, 1}), kFourShades),   // top row: never set
         5, {{u, u, u, u, u}, {0, 0, u, u, u}, {0, 0, 0, g, g}}},
        {"a delta right and up, then a literal with its pad byte", CodedSheet(8, 6, 3, Bytes({
             1, 1, 0, 2, 2, 1,       // one black, then 2 right and 1 up
             0, 3, 1, 0, 3, 0,       // literal 1 0 3 (padded)
             0, 1}), kFourShades),
         3, {{u, u, u, u, u, u}, {u, u, u, 0, w, 0}, {0, u, u, u, u, u}}},
        {"data ending right after the last pixel, without an end code", CodedSheet(8, 2, 1, Bytes({
             2, 1}), kFourShades),
         2, {{0, 0}}},
        {"4 bits: a run alternates its two nibbles", CodedSheet(4, 5, 1, Bytes({
             5, 0x12, 0, 1}), kFourShades),
         3, {{0, g, 0, g, 0}}},
        {"4 bits: a run of two blacks, an odd literal", CodedSheet(4, 8, 1, Bytes({
             3, 0x13, 0, 5, 0x01, 0x23, 0x10, 0}), kFourShades),
         6, {{0, 0, 0, w, 0, g, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetPicture picture;
        LoadSheetFromMemory(picture, c.file, "coded.bmp");
        EXPECT_EQ(CountWrittenPixels(picture, {}), c.black);
        std::vector<std::vector<std::uint32_t>> rows;
        VisitSheetRows(picture, [&](std::int32_t, std::span<const std::uint32_t> colours) {
            // Rows are appended as they arrive, so the comparison checks their order as well.
            rows.emplace_back(colours.begin(), colours.end());
        });
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(SheetRunLength, AViewerGetsTallCodedSheetsTopFirst)
{
    // Tall enough for several blocks of rows, with deltas that jump over blocks.
    Mask mask = Mask::Blank(3, 300000);
    // One black pixel in every 997th row, 301 in all, with 996 blank rows between two of them. The
    // column moves with the row: 0, then 997 % 3 = 1, then 1994 % 3 = 2, so a misplaced row shows.
    for (std::int32_t y = 0; y < mask.height; y += 997)
        mask.black[static_cast<std::size_t>(y) * 3 + static_cast<std::size_t>(y % 3)] = true;
    for (const SheetForm form : {SheetForm::Rle8, SheetForm::Rle4}) {
        SCOPED_TRACE(SheetFormName(form));
        ExpectMeasuredAs(WriteSheet(mask, form), mask);
    }
}

// ---- The picture and the column steps ----

TEST(SheetCount, ColumnsWithoutRowsGetOneStep)
{
    RawSheet sheet;
    sheet.width = 7;
    sheet.height = 0;
    const Counted empty = LoadAndCountBytes(WriteRawSheet(sheet));
    EXPECT_EQ(empty.black, 0);
    EXPECT_EQ(empty.steps, 1); // no data behind the columns: one step for them all

    // A picture without columns gets no step at all, unlike the seven columns without rows above.
    const Counted nothing = LoadAndCountBytes("");
    EXPECT_EQ(nothing.width, 0);
    EXPECT_EQ(nothing.steps, 0);
}

TEST(SheetCount, ALoadDuringAStepDoesNotDisturbTheCount)
{
    const Mask first = PatternMask(40, 30);
    const Mask second = Mask::Blank(5, 5);
    SheetPicture picture;
    LoadSheetFromMemory(picture, WriteSheet(first, SheetForm::Gray8), "first.bmp");
    std::int32_t steps = 0;
    const std::int32_t black = CountWrittenPixels(picture, [&] {
        // The fourth step replaces the picture under the running count. The count must keep to the
        // pixels it began with: all 40 steps still come and the result is that of the first mask,
        // though the picture is 5 wide afterwards.
        if (steps++ == 3)
            LoadSheetFromMemory(picture, WriteSheet(second, SheetForm::Rgb24), "second.BMP");
    });
    EXPECT_EQ(black, CountMask(first));
    EXPECT_EQ(steps, 40);
    EXPECT_EQ(picture.Width(), 5);
}

} // namespace
