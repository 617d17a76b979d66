// Damaged PNG files: each ends in one clear line, quickly, with nothing
// printed. (Files cut at every byte and headers that claim huge pictures:
// every_reader_test.)
#include <gtest/gtest.h>

#include "measure/errors/error.h"
#include "measure/formats/png/png_reader.h"
#include "measure/io/byte_source.h"
#include "testing/png_test_files.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

// The layout's failure, or the count's outcome, which the rows must repeat.
struct Outcome {
    // Empty when the layout, the count and the rows all succeeded; otherwise the text of the
    // exception.
    std::string failure;
    // Stays 0 when the layout or the count throws, as the assignment is then never reached.
    std::uint64_t counted = 0;
};

// Reads the layout once, then runs the count and the row decoding apart, each with its own message
// caught, so a count that fails does not keep the rows from being tried and compared.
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
        // Black pixels as the rows tell them: a colour of exactly 0 adds one.
        std::uint64_t shown = 0;
        const std::string decoded = MessageOf([&] {
            png::DecodePngRows(file, layout, [&](std::int32_t, auto colours) {
                for (const std::uint32_t c : colours)
                    shown += c == 0;
            });
        });
        // Both are empty for a good file, so this also catches one path failing where the other
        // succeeds.
        EXPECT_EQ(counted, decoded);
        // Thrown again so that the handler below records it and checks it for line breaks; it also
        // skips the comparison of totals, which means nothing after a failure.
        if (!counted.empty())
            throw std::runtime_error(counted); // the count's failure, as its text
        EXPECT_EQ(shown, outcome.counted);
    } catch (const std::runtime_error& e) { // Error among them
        outcome.failure = e.what();
        EXPECT_EQ(outcome.failure.find('\n'), std::string::npos) << outcome.failure;
    }
    return outcome;
}

// Most significant byte first, the order of a PNG chunk's length: 0x7FFFFFF0 becomes 7F FF FF F0.
std::string Be32(std::uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

TEST(PngDamage, LyingChunksAndSizesFailWithOneLine)
{
    const std::string signature(kPngSignature, 8);
    const std::string header = PngChunk("IHDR", PngHeaderData(37, 23, 8, 2, false));
    const std::string good = PngBytes(PatternPng(37, 23, false));
    // What lies between the header chunk and the closing IEND, whose 12 bytes are length, type and
    // checksum with no data.
    const std::string idat = good.substr(8 + header.size(), good.size() - 8 - header.size() - 12);
    const std::string end = PngChunk("IEND", "");
    std::string badCrc = good;
    // Eight bytes of length and type come first, so offset 20 is the twelfth data byte, counted
    // from 0. One flipped bit there no longer matches the stored checksum.
    badCrc[8 + header.size() + 20] ^= 1;
    std::string longIdat = good;
    // Overwrites only the four length bytes that open the chunk; the data behind them stays as
    // short as it was.
    longIdat.replace(8 + header.size(), 4, Be32(0x7FFFFFF0));
    std::string longHeader = good;
    longHeader.replace(8, 4, Be32(0x7FFFFFF0));

    struct Case {
        const char* name;
        std::string bytes;
        std::string message; // the whole message, or its start
    };
    const std::string notValid = "Bitmap image is not valid";
    const Case cases[] = {
        {"IHDR longer than it is", longHeader, notValid},
        {"IDAT longer than the file", longIdat, notValid},
        {"a text chunk claiming 2 GiB", signature + header + Be32(0x7FFFFFFF) + "tEXtabc" + idat
                                            + end, notValid},
        {"a damaged checksum", badCrc, notValid},
        {"no image data", signature + header + end, notValid},
        {"no PNG at all", std::string(64, 'x'), notValid},
        {"empty", std::string(), notValid},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        const Outcome outcome = ReadAll(dir.Write("lying.png", c.bytes));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        // Compares the start only, as more detail may follow in brackets. A file read without
        // failure is caught too: its empty text does not match.
        EXPECT_EQ(outcome.failure.substr(0, c.message.size()), c.message) << outcome.failure;
    }
}

// Text, profiles, EXIF and private chunks are passed over unread, however
// large: a valid file with megabytes of them reads as the plain picture, and
// one cut among them still fails.
TEST(PngDamage, ChunksThePixelsDoNotNeedArePassedOverUnread)
{
    const std::string plain = PngBytes(PatternPng(37, 23, true));
    // The search finds the chunk's type, and the chunk itself begins four bytes earlier, with its
    // length.
    const std::size_t idat = plain.find("IDAT") - 4;
    const std::size_t iend = plain.find("IEND") - 4;
    std::string before;
    for (int i = 0; i < 9; ++i)
        before += PngChunk("tEXt", "Comment" + std::string(1, '\0') + std::string(1u << 20, 'x'));
    before += PngChunk("iCCP", "profile" + std::string(1, '\0') + std::string(5u << 20, '\x7f'));
    before += PngChunk("zTXt", "Comment" + std::string(2, '\0') + std::string(1u << 20, '\x55'));
    before += PngChunk("prVt", std::string(100, '\1'));
    const std::string after = PngChunk("eXIf", std::string(3u << 20, '\2'));
    // The extra chunks go before the first IDAT and after the last image data, never between two
    // IDAT chunks, which PNG requires to be consecutive.
    const std::string rich = plain.substr(0, idat) + before + plain.substr(idat, iend - idat)
        + after + plain.substr(iend);
    TempDir dir;
    const Outcome intact = ReadAll(dir.Write("plain.png", plain));
    ASSERT_EQ(intact.failure, "");
    const Outcome outcome = ReadAll(dir.Write("rich.png", rich));
    EXPECT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.counted, intact.counted);
    // The first cut falls inside the first text chunk, before any pixel data. The second falls in
    // the middle of the eXIf chunk, where all the pixel data is present and only the file's end is
    // lost.
    for (const std::size_t cut : {idat + 1000, rich.size() - 12 - after.size() / 2}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(ReadAll(dir.Write("cut.png", rich.substr(0, cut))).failure,
                  "Bitmap image is not valid (the data ends early)");
    }
}

} // namespace
