// The count's fast way through 8-bit run-length codes against the decoder's
// code-by-code way, the viewer's rows and the pixels the codes were made from:
// random streams of long runs, literals of every length, deltas, early ends of
// line and missing ends of bitmap, runs, literals and deltas past a row's edge
// and deltas past the last row, with tables of none to five black indices, and
// the same streams damaged; then what codes past the picture's edges give.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "measure/errors/error.h"
#include "measure/formats/bmp/bmp_count.h"
#include "measure/formats/bmp/bmp_header.h"
#include "measure/io/byte_source.h"
#include "measure/sheet_rows.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

struct Stream {
    RawSheet sheet;
    std::uint64_t black = 0; // the black pixels the codes set
};

class StreamMaker {
public:
    explicit StreamMaker(std::uint32_t seed) : random_(seed) {}

    Stream Make(std::int32_t width, std::int32_t height, int blackIndices)
    {
        Stream stream;
        RawSheet& sheet = stream.sheet;
        sheet.width = width;
        sheet.height = height;
        sheet.bitCount = 8;
        sheet.compression = 1;
        const int tableSize = Pick(0, 3) == 0 ? Pick(1, 255) : 256;
        sheet.palette.assign(static_cast<std::size_t>(tableSize), 0x808080);
        sheet.colourCount = static_cast<std::uint32_t>(tableSize);
        black_.clear();
        while (static_cast<int>(black_.size()) < std::min(blackIndices, tableSize)) {
            const int index = Pick(0, tableSize - 1);
            black_.insert(index);
            sheet.palette[static_cast<std::size_t>(index)] = 0;
        }
        std::string& codes = sheet.pixels;
        bool ended = true; // data may just end once the last row is full or ended
        for (std::int32_t y = 0; y < height; ++y) {
            std::int32_t x = 0;
            // Rows often end with a run or a literal past their edge, as common
            // writers make them, or with codes after the row is full.
            while (x < width || Pick(0, 5) == 0) {
                const std::int32_t room = width - x;
                const bool over = Pick(0, 7) == 0; // reaching past the edge
                const int kind = Pick(0, 99);
                if (kind < 60) { // a run, often long, often black
                    const int length = Pick(0, 4) == 0 ? 255 : Pick(1, 40);
                    const int n = over ? std::min(255, room + Pick(1, 12))
                                       : std::max(1, std::min(room, length));
                    const int index = Index();
                    Put(codes, n, index);
                    stream.black += IsBlack(index) ? std::uint64_t(std::min(n, room)) : 0;
                    x += std::min(n, room);
                } else if (kind < 95 && (room >= 3 || over)) { // a literal
                    const int length = Pick(0, 9) == 0 ? Pick(3, 255) : Pick(3, 20);
                    const int n = over ? std::min(255, std::max(3, room + Pick(1, 40)))
                                       : std::min(room, length);
                    Put(codes, 0, n);
                    for (int i = 0; i < n; ++i) {
                        const int index = Index();
                        codes.push_back(static_cast<char>(index));
                        stream.black += IsBlack(index) && i < room ? 1 : 0;
                    }
                    if (n % 2 == 1)
                        codes.push_back(static_cast<char>(Index()));
                    x += std::min(n, room);
                } else if (kind < 97 && y + 1 < height) { // a delta: these pixels stay unset
                    const int right = std::min(255, over ? room + Pick(1, 30) : Pick(0, room));
                    Put(codes, 0, 2);
                    Put(codes, right, 0);
                    x += std::min(right, room);
                } else {
                    break; // an early end of line
                }
            }
            if (y + 1 == height && Pick(0, 4) == 0) { // a delta past the last row ends it all
                Put(codes, 0, 2);
                Put(codes, Pick(0, 255), Pick(1, 255));
                for (int i = Pick(0, 20); i > 0; --i)
                    codes.push_back(static_cast<char>(Pick(0, 255))); // never read
                return stream;
            }
            if (y + 1 < height || Pick(0, 1) == 0)
                Put(codes, 0, 0);
            else
                ended = x == width;
        }
        if (!ended || Pick(0, 1) == 0)
            Put(codes, 0, 1); // the end of bitmap, or data that just ends
        return stream;
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

private:
    int Index()
    {
        if (!black_.empty() && Pick(0, 2) == 0) {
            auto it = black_.begin();
            std::advance(it, Pick(0, static_cast<int>(black_.size()) - 1));
            return *it;
        }
        return Pick(0, 255); // sometimes past the end of a short table
    }
    bool IsBlack(int index) const { return black_.count(index) != 0; }
    static void Put(std::string& codes, int first, int second)
    {
        codes.push_back(static_cast<char>(first));
        codes.push_back(static_cast<char>(second));
    }

    std::mt19937 random_;
    std::set<int> black_;
};

// The count of a sheet file's bytes, or the failure's message.
std::string Outcome(const std::string& bytes, bmp::RunPass pass)
{
    try {
        const MemorySource source(bytes);
        const bmp::BmpLayout layout = bmp::ReadBmpLayout(source);
        return std::to_string(bmp::CountRuns(source, layout, [](auto, auto) {}, pass));
    } catch (const Error& error) {
        return error.what();
    }
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (const int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// The black pixels of the rows the viewer is handed, or the failure's message.
std::string ShownOutcome(const std::string& bytes)
{
    try {
        SheetPicture picture;
        LoadSheetFromMemory(picture, bytes, "sheet.bmp");
        std::uint64_t black = 0;
        VisitSheetRows(picture, [&black](std::int32_t, std::span<const std::uint32_t> colours) {
            black += static_cast<std::uint64_t>(std::count(colours.begin(), colours.end(), 0u));
        });
        return std::to_string(black);
    } catch (const Error& error) {
        return error.what();
    }
}

// The picture the viewer is handed, top row first: '#' for pure black, '.' for
// anything else.
std::string ShownRows(const std::string& bytes)
{
    SheetPicture picture;
    LoadSheetFromMemory(picture, bytes, "sheet.bmp");
    std::string shown;
    VisitSheetRows(picture, [&shown](std::int32_t, std::span<const std::uint32_t> colours) {
        if (!shown.empty())
            shown += '|';
        for (const std::uint32_t colour : colours)
            shown += colour == 0 ? '#' : '.';
    });
    return shown;
}

// Codes that reach past a row's edge or past the last row, as common writers
// make them: what lies outside the picture is cut and never counts. Index 1 is
// the black one (with 4 bits, a byte 0x10 is black then white). Each case also
// runs with a long tail of stray bytes after its end, so that the count's fast
// way, which wants a few hundred bytes of codes ahead, takes it too.
TEST(RunLengthRule, CodesPastTheEdgeOrTheLastRowAreCut)
{
    struct Case {
        const char* name;
        int bits;
        std::int32_t width, height;
        std::string codes;
        const char* shown; // top row first
    };
    const Case cases[] = {
        {"a run into the row's padding", 8, 3, 2,
         Bytes({4, 1, 0, 0, 1, 0, 2, 1, 0, 1}), ".##|###"},
        {"runs after the row is full", 8, 4, 2,
         Bytes({4, 1, 3, 1, 9, 1, 0, 0, 1, 1, 0, 1}), "#...|####"},
        {"a literal past the edge takes all its bytes", 8, 4, 2,
         Bytes({1, 0, 0, 5, 1, 1, 1, 1, 1, 0, 0, 0, 2, 1, 0, 1}), "##..|.###"},
        {"a literal in a full row", 8, 2, 2,
         Bytes({2, 0, 0, 3, 1, 1, 1, 0, 0, 0, 1, 1, 0, 1}), "#.|.."},
        {"a 4-bit run and literal past the edge", 4, 3, 2,
         Bytes({5, 0x10, 0, 0, 0, 4, 0x01, 0x10, 0, 1}), ".##|#.#"},
        {"a 4-bit run after the row is full", 4, 3, 1, Bytes({3, 0x01, 4, 0x11, 0, 1}), ".#."},
        {"a delta past the edge drops the rest of the row", 8, 4, 2,
         Bytes({1, 1, 0, 2, 5, 0, 2, 1, 0, 0, 1, 1, 0, 1}), "#...|#..."},
        {"a delta up and past the edge drops the rest of the new row", 8, 4, 3,
         Bytes({1, 1, 0, 2, 5, 1, 2, 1, 0, 0, 1, 1, 0, 1}), "#...|....|#..."},
        {"a delta to the edge ends the row too", 8, 4, 1,
         Bytes({1, 1, 0, 2, 3, 0, 2, 1, 0, 1}), "#..."},
        {"a delta past the last row ends the picture", 8, 2, 2,
         Bytes({1, 1, 0, 2, 0, 5, 2, 1, 0, 0, 2, 1}), "..|#."},
        {"a delta just past the last row ends the picture", 8, 2, 2,
         Bytes({2, 1, 0, 2, 0, 2, 2, 1, 0, 1}), "..|##"},
        {"an end of line past the last row ends the picture", 8, 2, 1,
         Bytes({1, 1, 0, 0, 2, 1, 0, 0, 0, 8, 1}), "#."},
        {"a run past the edge of the last row, data ending there", 8, 3, 1, Bytes({9, 1}), "###"},
    };
    for (const Case& c : cases) {
        RawSheet sheet;
        sheet.width = c.width;
        sheet.height = c.height;
        sheet.bitCount = static_cast<std::uint16_t>(c.bits);
        sheet.compression = c.bits == 8 ? 1 : 2;
        sheet.palette = {0xFFFFFF, 0x000000};
        const std::string shown = c.shown;
        const std::string black = std::to_string(std::count(shown.begin(), shown.end(), '#'));
        for (const bool tail : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (tail ? ", with a tail" : ""));
            if (tail && c.codes.size() == 2)
                continue; // its data ends inside the picture: a tail would be read
            sheet.pixels = c.codes + (tail ? std::string(600, '\x01') : "");
            const std::string file = WriteRawSheet(sheet);
            EXPECT_EQ(Outcome(file, bmp::RunPass::Fast), black);
            EXPECT_EQ(Outcome(file, bmp::RunPass::CodeByCode), black);
            EXPECT_EQ(ShownRows(file), c.shown);
        }
    }
}

TEST(RunLengthCount, EveryWayCountsWhatTheCodesSet)
{
    StreamMaker maker(20261216);
    for (int round = 0; round < 300; ++round) {
        const std::int32_t width = maker.Pick(0, 3) == 0 ? maker.Pick(1, 40) : maker.Pick(300, 3000);
        const std::int32_t height = maker.Pick(1, 30);
        const int blackIndices = maker.Pick(0, 5);
        const Stream stream = maker.Make(width, height, blackIndices);
        const std::string file = WriteRawSheet(stream.sheet);
        SCOPED_TRACE(::testing::Message() << "round " << round << ", " << width << " x " << height
                                          << ", " << blackIndices << " black indices");
        EXPECT_EQ(Outcome(file, bmp::RunPass::Fast), std::to_string(stream.black));
        EXPECT_EQ(Outcome(file, bmp::RunPass::CodeByCode), std::to_string(stream.black));
        EXPECT_EQ(ShownOutcome(file), std::to_string(stream.black));
    }
}

TEST(RunLengthCount, DamagedStreamsFailOrCountAlikeEveryWay)
{
    StreamMaker maker(4960);
    int failures = 0;
    for (int round = 0; round < 400; ++round) {
        Stream stream = maker.Make(maker.Pick(200, 2000), maker.Pick(2, 12), maker.Pick(0, 4));
        std::string& codes = stream.sheet.pixels;
        // Overwrite a few bytes (a count past the row, a literal's length, an
        // escape), or cut the data short.
        for (int i = maker.Pick(1, 3); i > 0; --i)
            codes[static_cast<std::size_t>(maker.Pick(0, int(codes.size()) - 1))] =
                static_cast<char>(maker.Pick(0, 4) == 0 ? maker.Pick(0, 2) : maker.Pick(0, 255));
        if (maker.Pick(0, 3) == 0)
            codes.resize(static_cast<std::size_t>(maker.Pick(0, int(codes.size()))));
        const std::string file = WriteRawSheet(stream.sheet);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        const std::string fast = Outcome(file, bmp::RunPass::Fast);
        EXPECT_EQ(fast, Outcome(file, bmp::RunPass::CodeByCode));
        EXPECT_EQ(fast, ShownOutcome(file));
        failures += fast == "Bitmap image is not valid" ? 1 : 0;
    }
    EXPECT_GT(failures, 50); // the damage was real often enough to matter
}

} // namespace
