// Damaged and hostile PNG files: each ends in one clear line, quickly, with
// nothing printed; image data that is cut short is an error, never blank paper.
#include <gtest/gtest.h>

#include "measure/errors/error.h"
#include "measure/formats/png/png_reader.h"
#include "measure/io/byte_source.h"
#include "testing/png_test_files.h"
#include "tests/measure/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

// The layout's failure, or the count's outcome, which the rows must repeat.
struct Outcome {
    std::string failure;
    std::uint64_t counted = 0;
};

Outcome ReadAll(const std::string& path)
{
    Outcome outcome;
    try {
        const auto opened = FileSource::Open(path);
        const ByteSource& file = *opened;
        const png::PngLayout layout = png::ReadPngLayout(file);
        const std::string counted = MessageOf([&] {
            outcome.counted = png::CountBlackInPng(file, layout, {});
        });
        std::uint64_t shown = 0;
        const std::string decoded = MessageOf([&] {
            png::DecodePngRows(file, layout, [&](std::int32_t, auto colours) {
                for (const std::uint32_t c : colours)
                    shown += c == 0;
            });
        });
        EXPECT_EQ(counted, decoded);
        if (!counted.empty())
            throw std::runtime_error(counted); // the count's failure, as its text
        EXPECT_EQ(shown, outcome.counted);
    } catch (const std::runtime_error& e) { // Error among them
        outcome.failure = e.what();
        EXPECT_EQ(outcome.failure.find('\n'), std::string::npos) << outcome.failure;
    }
    return outcome;
}

PngSpec Picture(std::uint32_t width, std::uint32_t height, bool interlaced)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colourType = 2;
    spec.interlaced = interlaced;
    const Mask mask =
        PatternMask(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    for (std::size_t i = 0; i < mask.black.size(); ++i)
        spec.values.insert(spec.values.end(), 3, mask.black[i] ? 0 : (i % 7) * 30 + 1);
    return spec;
}

std::string Be32(std::uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

TEST(PngDamage, DataCutAnywhereIsAnErrorNeverBlankPaper)
{
    TempDir dir;
    for (const bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced);
        const std::string whole = PngBytes(Picture(37, 23, interlaced));
        const Outcome intact = ReadAll(dir.Write("whole.png", whole));
        ASSERT_EQ(intact.failure, "");
        // Every cut before the closing IEND chunk fails, even one in the last
        // checksum; without its IEND a file has every pixel checked, so it
        // counts in full or fails.
        const std::size_t imageEnd = whole.size() - 12;
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            const Outcome outcome = ReadAll(dir.Write("cut.png", whole.substr(0, cut)));
            if (cut < imageEnd) {
                EXPECT_NE(outcome.failure, "") << "cut at " << cut;
            } else if (outcome.failure.empty()) {
                EXPECT_EQ(outcome.counted, intact.counted) << "cut at " << cut;
            }
        }
    }
}

TEST(PngDamage, LyingChunksAndSizesFailWithOneLine)
{
    const std::string signature(kPngSignature, 8);
    const std::string header = PngChunk("IHDR", PngHeaderData(37, 23, 8, 2, false));
    const std::string good = PngBytes(Picture(37, 23, false));
    const std::string idat = good.substr(8 + header.size(), good.size() - 8 - header.size() - 12);
    const std::string end = PngChunk("IEND", "");
    const std::string fewBytes = PngChunk("IDAT", ZlibCompress(std::string(100, '\0')));
    std::string badCrc = good;
    badCrc[8 + header.size() + 20] ^= 1;
    std::string longIdat = good;
    longIdat.replace(8 + header.size(), 4, Be32(0x7FFFFFF0));
    std::string longHeader = good;
    longHeader.replace(8, 4, Be32(0x7FFFFFF0));

    struct Case {
        const char* name;
        std::string bytes;
        std::string message; // the whole message, or its start
    };
    const std::string notValid = "Bitmap image is not valid";
    const std::string pastItsBytes =
        "Bitmap image is too big to measure (far more pixels than its bytes can hold)";
    const Case cases[] = {
        {"IHDR longer than it is", longHeader, notValid},
        {"IDAT longer than the file", longIdat, notValid},
        {"a text chunk claiming 2 GiB", signature + header + Be32(0x7FFFFFFF) + "tEXtabc" + idat
                                            + end, notValid},
        {"a damaged checksum", badCrc, notValid},
        {"no image data", signature + header + end, notValid},
        {"a huge page with a few bytes of data",
         signature + PngChunk("IHDR", PngHeaderData(46340, 46340, 1, 0, false)) + fewBytes + end,
         notValid},
        {"past the 32-bit count",
         signature + PngChunk("IHDR", PngHeaderData(2147483647, 2147483647, 1, 0, false))
             + fewBytes + end,
         "Bitmap image is too big to measure (2147483647 x 2147483647 pixels)"},
        {"rows wider than the memory budget",
         signature + PngChunk("IHDR", PngHeaderData(600000, 2, 16, 6, false)) + fewBytes + end,
         "Bitmap image is too big to measure (600000 x 2 pixels)"},
        // Sound, but decoding more than the bytes pay for: refused before any row.
        {"RGBA16 of deflated zeros, 524287 x 4096 in 16.7 MB",
         signature + PngChunk("IHDR", PngHeaderData(524287, 4096, 16, 6, false))
             + PngChunk("IDAT", ZerosDeflated(std::uint64_t{4096} * (1 + 524287 * 8))) + end,
         pastItsBytes},
        {"1-bit rows of deflated zeros, 1 x 2^27 in 261 KB",
         signature + PngChunk("IHDR", PngHeaderData(1, 1u << 27, 1, 0, false))
             + PngChunk("IDAT", ZerosDeflated(std::uint64_t{2} << 27)) + end,
         pastItsBytes},
        {"no PNG at all", std::string(64, 'x'), notValid},
        {"empty", std::string(), notValid},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        const Outcome outcome = ReadAll(dir.Write("lying.png", c.bytes));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(outcome.failure.substr(0, c.message.size()), c.message) << outcome.failure;
    }
}

// Text, profiles, EXIF and private chunks are passed over unread, however
// large: a valid file with megabytes of them reads as the plain picture, and
// one cut among them still fails.
TEST(PngDamage, ChunksThePixelsDoNotNeedArePassedOverUnread)
{
    const std::string plain = PngBytes(Picture(37, 23, true));
    const std::size_t idat = plain.find("IDAT") - 4;
    const std::size_t iend = plain.find("IEND") - 4;
    std::string before;
    for (int i = 0; i < 9; ++i)
        before += PngChunk("tEXt", "Comment" + std::string(1, '\0') + std::string(1u << 20, 'x'));
    before += PngChunk("iCCP", "profile" + std::string(1, '\0') + std::string(5u << 20, '\x7f'));
    before += PngChunk("zTXt", "Comment" + std::string(2, '\0') + std::string(1u << 20, '\x55'));
    before += PngChunk("prVt", std::string(100, '\1'));
    const std::string after = PngChunk("eXIf", std::string(3u << 20, '\2'));
    const std::string rich = plain.substr(0, idat) + before + plain.substr(idat, iend - idat)
        + after + plain.substr(iend);
    TempDir dir;
    const Outcome intact = ReadAll(dir.Write("plain.png", plain));
    ASSERT_EQ(intact.failure, "");
    const Outcome outcome = ReadAll(dir.Write("rich.png", rich));
    EXPECT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.counted, intact.counted);
    for (const std::size_t cut : {idat + 1000, rich.size() - 12 - after.size() / 2}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(ReadAll(dir.Write("cut.png", rich.substr(0, cut))).failure,
                  "Bitmap image is not valid (the data ends early)");
    }
}

TEST(PngDamage, SmallFilesOfManyPixelsAreCountedInFull)
{
    // 400 million black pixels, 1 bit each, in some 50 KB.
    const std::uint32_t side = 20000;
    std::string raw;
    raw.reserve(std::size_t{side} * (side / 8 + 1));
    for (std::uint32_t y = 0; y < side; ++y)
        raw += std::string(side / 8 + 1, '\0');
    const std::string bytes = std::string(kPngSignature, 8)
        + PngChunk("IHDR", PngHeaderData(side, side, 1, 0, false))
        + PngChunk("IDAT", ZlibCompress(raw)) + PngChunk("IEND", "");
    EXPECT_LT(bytes.size(), 1000000u);
    TempDir dir;
    const auto opened = FileSource::Open(dir.Write("bomb.png", bytes));
    const ByteSource& file = *opened;
    EXPECT_EQ(png::CountBlackInPng(file, png::ReadPngLayout(file), {}),
              std::uint64_t{side} * side);
}

} // namespace
