// Damaged and hostile TIFF files: each ends in one clear line, quickly, with
// nothing printed. (Files cut at every byte and pages that claim huge sizes:
// every_reader_test.)
#include <gtest/gtest.h>

#include <malloc.h>

#include <array>

#include <tiffio.h>

#include "measure/errors/error.h"
#include "measure/formats/tiff/tiff_reader.h"
#include "measure/io/byte_source.h"
#include "testing/handwritten_page.h"
#include "testing/tiff_test_files.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;
namespace tiff = tavo::tiff; // not libtiff's struct tiff

constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint32_t kData = kRawStripAt; // where hand-made files keep their strip

// What reading a file gives: the layout's failure, or per page the count's
// outcome, which the row decoding must repeat exactly.
struct Outcome {
    std::string failure;
    std::vector<std::uint64_t> counts;
};

Outcome ReadFrom(const ByteSource& file)
{
    Outcome outcome;
    try {
        const tiff::TiffLayout layout = tiff::ReadTiffLayout(file);
        for (const tiff::TiffPage& page : layout.pages) {
            const std::string counted = MessageOf([&] {
                outcome.counts.push_back(tiff::CountBlackInPage(file, page, {}));
            });
            std::uint64_t shown = 0;
            const std::string decoded = MessageOf([&] {
                tiff::DecodePageRows(file, page, [&](std::int32_t, auto colours) {
                    for (const std::uint32_t c : colours)
                        shown += c == 0;
                });
            });
            EXPECT_EQ(counted, decoded);
            if (!counted.empty())
                throw std::runtime_error(counted); // the count's failure, as its text
            EXPECT_EQ(shown, outcome.counts.back());
        }
    } catch (const std::runtime_error& e) { // Error among them
        outcome.failure = e.what();
        EXPECT_EQ(outcome.failure.find('\n'), std::string::npos) << outcome.failure;
    }
    return outcome;
}

Outcome ReadAll(const std::string& path)
{
    try {
        return ReadFrom(*FileSource::Open(path));
    } catch (const Error& e) {
        return {e.what(), {}};
    }
}


// Sets the value of the directory's entry for `tag`.
void SetEntry(RawIfd& ifd, std::uint16_t tag, std::uint32_t value)
{
    for (RawEntry& e : ifd.entries)
        if (e.tag == tag)
            e.value = value;
}

TEST(TiffDamage, LyingStripsAndSizesFailWithOneLine)
{
    const std::string strip(40, '\0');
    auto page = [&](std::uint32_t width, std::uint32_t height, std::uint32_t offset,
                    std::uint32_t bytes, std::uint16_t compression = COMPRESSION_NONE) {
        RawIfd ifd = StripPage(width, height, 8, compression, PHOTOMETRIC_MINISBLACK, bytes);
        SetEntry(ifd, 273, offset);
        return RawTiff(8, {ifd}, {{kData, strip}});
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::string message; // the whole message, or its start
    };
    const std::string notValid = "Bitmap image is not valid";
    const Case cases[] = {
        {"strip offset past the end", page(8, 5, 1u << 30, 40), notValid},
        {"coded strip longer than the file", page(8, 5, kData, 1u << 30, COMPRESSION_LZW),
         notValid},
        {"rows past the end of the file", page(8, 5, kData + 30, 40), notValid},
        {"no TIFF at all", std::string(64, 'x'), notValid},
        {"a header alone", std::string("II*\0\x08\0\0\0", 8), notValid},
        {"empty", std::string(), notValid},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        const Outcome outcome = ReadAll(dir.Write("lying.tif", c.bytes));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(outcome.failure.substr(0, c.message.size()), c.message) << outcome.failure;
        // libtiff's reason, in brackets, without the name it knows the file by.
        EXPECT_EQ(outcome.failure.find("sheet:"), std::string::npos) << outcome.failure;
    }
}

// A chain of tiny one-pixel pages, the n-th linking to page next(n), or
// ending the chain where next(n) is kEnd, each with its own byte of pixels
// (the n-th at kData + n); `edit` may change any page's entries.
constexpr std::int64_t kEnd = -1;
std::string Chain(std::uint32_t pages, const std::function<std::int64_t(std::uint32_t)>& next,
                  const std::function<void(std::uint32_t, RawIfd&)>& edit = {})
{
    constexpr std::uint32_t kIfdBytes = 2 + 9 * 12 + 4;
    const std::uint32_t first = kData + (pages + 1) / 2 * 2; // on a word boundary
    std::vector<RawIfd> ifds;
    for (std::uint32_t n = 0; n < pages; ++n) {
        RawIfd ifd = StripPage(1, 1, 8, COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK, 1);
        SetEntry(ifd, 273, kData + n);
        if (edit)
            edit(n, ifd);
        ifd.offset = first + n * kIfdBytes;
        const std::int64_t to = next(n);
        ifd.next = to == kEnd ? 0 : first + static_cast<std::uint32_t>(to) * kIfdBytes;
        ifds.push_back(ifd);
    }
    return RawTiff(first, ifds, {{kData, std::string(first - kData, '\0')}});
}

TEST(TiffDamage, DirectoryChainsEndAndStayWithinTheirCap)
{
    TempDir dir;
    EXPECT_EQ(ReadAll(dir.Write("three.tif", Chain(3, [](std::uint32_t n) {
                  return n + 1 < 3 ? std::int64_t{n} + 1 : kEnd;
              }))).counts,
              (std::vector<std::uint64_t>{1, 1, 1}));
    for (const std::int64_t back : {0, 1, 2}) {
        SCOPED_TRACE(back);
        const Outcome loop = ReadAll(dir.Write("loop.tif", Chain(3, [&](std::uint32_t n) {
            return n + 1 < 3 ? std::int64_t{n} + 1 : back;
        })));
        EXPECT_EQ(loop.failure.substr(0, 25), "Bitmap image is not valid") << loop.failure;
    }
    const auto pages = static_cast<std::uint32_t>(tiff::kMaxDirectories + 1);
    const Outcome many = ReadAll(dir.Write("many.tif", Chain(pages, [&](std::uint32_t n) {
        return n + 1 < pages ? std::int64_t{n} + 1 : kEnd;
    })));
    EXPECT_EQ(many.failure, "TIFF file has more than 10000 image directories");
}

// A palette page of 4 x 2 pixels at 8 bits whose colour map comes last, as
// Pillow writes it: index 1 black, the rest white. `edit` may change its
// entries; the map is mapValues values long.
std::string PalettePage(const std::function<void(RawIfd&)>& edit = {},
                        std::uint32_t mapValues = 3 * 256)
{
    constexpr std::uint32_t kMap = kData + 8;
    std::string map(2 * 3 * 256, '\xff');
    for (std::size_t c = 0; c < 3; ++c)
        map[2 * (c * 256 + 1)] = map[2 * (c * 256 + 1) + 1] = '\0';
    RawIfd ifd = StripPage(4, 2, 8, COMPRESSION_NONE, PHOTOMETRIC_PALETTE, 8);
    ifd.entries.push_back({320, kShort, kMap, mapValues});
    if (edit)
        edit(ifd);
    return RawTiff(8, {ifd}, {{kData, std::string("\1\0\0\1\1\1\2\0", 8)}, {kMap, map}});
}

// A colour map cut short, of the wrong size or missing, and generally a
// warning of libtiff's that means damage, fail the page with the reason; a
// warning about what is only odd does not. libtiff turns a palette page
// whose map it cannot read into grey, and the paper would count as black.
TEST(TiffDamage, WarningsOfDamageFailThePageOthersDoNot)
{
    const std::string fine = "";
    const std::string palette = PalettePage();
    auto with = [](std::uint16_t tag, std::uint16_t type, std::uint32_t value,
                   std::uint32_t count = 1) {
        return [=](RawIfd& ifd) { ifd.entries.push_back({tag, type, value, count}); };
    };
    auto without = [](std::uint16_t tag) {
        return [=](RawIfd& ifd) {
            std::erase_if(ifd.entries, [&](const RawEntry& e) { return e.tag == tag; });
        };
    };
    constexpr std::uint16_t kAscii = 2;
    struct Case {
        const char* name;
        std::string bytes;
        std::string failure; // empty: counted
    };
    const std::string notValid = "Bitmap image is not valid (";
    const Case cases[] = {
        {"intact", palette, fine},
        {"map cut after its first value", palette.substr(0, kData + 8 + 2),
         notValid + "IO error during reading of \"ColorMap\"; tag ignored)"},
        {"map cut in its middle", palette.substr(0, kData + 8 + 768),
         notValid + "IO error during reading of \"ColorMap\"; tag ignored)"},
        {"map cut by one byte", palette.substr(0, palette.size() - 1),
         notValid + "IO error during reading of \"ColorMap\"; tag ignored)"},
        {"map of too few values", PalettePage({}, 3 * 255),
         notValid + "Incorrect count for \"ColorMap\"; tag ignored)"},
        {"map of too many values", PalettePage({}, 3 * 256 + 3),
         notValid + "Incorrect count for \"ColorMap\"; tag ignored)"},
        {"map missing", PalettePage(without(320)),
         notValid + "palette page without colour map)"},
        {"map missing, 4 bits", PalettePage([&](RawIfd& ifd) {
             without(320)(ifd);
             SetEntry(ifd, 258, 4);
         }),
         notValid + "TIFF directory is missing required \"Colormap\" field)"},
        // Odd, no damage.
        {"a private tag", PalettePage(with(65000, kLong, 7)), fine},
        {"a text without its closing zero", PalettePage(with(270, kAscii, 0x41414141, 4)), fine},
        {"a date of the wrong type", PalettePage(with(306, kLong, 7)), fine},
        {"a predictor for no codec", PalettePage(with(317, kShort, 2)), fine},
        // Damage to what the pixels need, or to the file.
        {"a fill order of two values", PalettePage(with(266, kLong, 1, 2)),
         notValid + "Incorrect count for \"FillOrder\"; tag ignored)"},
        {"a text past the end", PalettePage(with(270, kAscii, 1u << 20, 100)),
         notValid + "IO error during reading of \"ImageDescription\"; tag ignored)"},
        {"a strip shorter than its rows", PalettePage([](RawIfd& ifd) { SetEntry(ifd, 279, 5); }),
         notValid + "Bogus \"StripByteCounts\" field, ignoring and calculating from imagelength)"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = ReadAll(dir.Write("palette.tif", c.bytes));
        EXPECT_EQ(outcome.failure, c.failure);
        if (c.failure.empty()) {
            EXPECT_EQ(outcome.counts, std::vector<std::uint64_t>{4});
        }
    }
    // In a document the failing page is named.
    const std::string good = PalettePage();
    RawIfd second = StripPage(4, 2, 8, COMPRESSION_NONE, PHOTOMETRIC_PALETTE, 8);
    SetEntry(second, 273, 1000);
    second.entries.push_back({320, kShort, 1100, 3 * 256});
    second.offset = 900;
    RawIfd first = StripPage(4, 2, 8, COMPRESSION_NONE, PHOTOMETRIC_PALETTE, 8);
    first.entries.push_back({320, kShort, kData + 8, 3 * 256});
    first.next = 900;
    const std::string document =
        RawTiff(8, {first, second},
                {{kData, good.substr(kData)}, {1000, std::string(8, '\1')}, {1100, std::string(100, '\xff')}});
    EXPECT_EQ(ReadAll(dir.Write("document.tif", document)).failure,
              notValid + "IO error during reading of \"ColorMap\"; tag ignored, page 2)");
}

// Every directory must end inside the file, its next-directory pointer too:
// libtiff takes a directory whose pointer is cut for the last, and the
// pages after it would go missing without a word.
TEST(TiffDamage, ADirectoryCutShortFailsTheDocument)
{
    TempDir dir;
    const std::string three = Chain(3, [](std::uint32_t n) {
        return n + 1 < 3 ? std::int64_t{n} + 1 : kEnd;
    });
    ASSERT_EQ(ReadAll(dir.Write("three.tif", three)).counts, (std::vector<std::uint64_t>{1, 1, 1}));
    // The directories follow one another, each 114 bytes, its pointer last.
    const std::size_t first = three.size() - 3 * 114;
    for (const std::size_t cut : {first + 111, first + 113, first + 114 + 112, three.size() - 1}) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(ReadAll(dir.Write("cut.tif", three.substr(0, cut))).failure,
                  "Bitmap image is not valid (image directory cut short)");
    }
}

// Pages that share bytes of their strips or tiles are refused: a thousand
// pages over one strip would decode it a thousand times. Strips that merely
// interleave, or a page that uses its own bytes twice, are no sharing.
TEST(TiffDamage, PagesThatShareTheirDataAreRefused)
{
    // Two-row grey pages of 4 pixels, each row a strip: page n's strips at
    // the offsets it is given.
    auto document = [](const std::vector<std::array<std::uint32_t, 2>>& strips) {
        std::vector<RawIfd> ifds;
        constexpr std::uint32_t kFirst = 2048;
        constexpr std::uint32_t kIfdBytes = 2 + 9 * 12 + 4;
        for (std::size_t n = 0; n < strips.size(); ++n) {
            const auto at = static_cast<std::uint32_t>(kFirst + n * (kIfdBytes + 16));
            RawIfd ifd = StripPage(4, 2, 8, COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK, 4);
            SetEntry(ifd, 278, 1);
            // Two strips: offsets and counts out of line, after the directory.
            SetEntry(ifd, 273, at + kIfdBytes);
            SetEntry(ifd, 279, at + kIfdBytes + 8);
            for (RawEntry& e : ifd.entries)
                if (e.tag == 273 || e.tag == 279)
                    e.count = 2;
            ifd.offset = at;
            ifd.next = n + 1 < strips.size() ? at + kIfdBytes + 16 : 0;
            ifds.push_back(ifd);
        }
        std::vector<std::pair<std::uint32_t, std::string>> blocks = {
            {kData, std::string(1024, '\x80')}};
        for (std::size_t n = 0; n < strips.size(); ++n) {
            const auto at = static_cast<std::uint32_t>(kFirst + n * (kIfdBytes + 16));
            std::string arrays;
            for (const std::uint32_t v : {strips[n][0], strips[n][1], 4u, 4u})
                for (int i = 0; i < 4; ++i)
                    arrays += static_cast<char>(v >> (8 * i));
            blocks.push_back({at + kIfdBytes, arrays});
        }
        // Directories 16 bytes apart more than their size: the arrays between.
        for (RawIfd& ifd : ifds)
            if (ifd.next != 0)
                ifd.next = ifd.offset + kIfdBytes + 16;
        return RawTiff(kFirst, ifds, blocks);
    };
    struct Case {
        const char* name;
        std::vector<std::array<std::uint32_t, 2>> strips;
        std::string failure;
    };
    const std::string refused = "Bitmap image is not valid (pages ";
    const Case cases[] = {
        {"each its own", {{kData, kData + 4}, {kData + 8, kData + 12}, {kData + 16, kData + 20}}, ""},
        {"interleaved", {{kData, kData + 8}, {kData + 4, kData + 12}}, ""},
        {"a page twice over its own strip", {{kData, kData}, {kData + 8, kData + 12}}, ""},
        {"one strip under two pages", {{kData, kData + 4}, {kData, kData + 8}},
         refused + "1 and 2 share their data)"},
        {"overlapping by a byte", {{kData, kData + 4}, {kData + 8, kData + 12}, {kData + 15, kData + 24}},
         refused + "2 and 3 share their data)"},
        {"the first and the last", {{kData, kData + 4}, {kData + 8, kData + 12}, {kData + 40, kData + 2}},
         refused + "1 and 3 share their data)"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = ReadAll(dir.Write("shared.tif", document(c.strips)));
        EXPECT_EQ(outcome.failure, c.failure);
        if (c.failure.empty()) {
            EXPECT_EQ(outcome.counts.size(), c.strips.size());
        }
    }
}

// The strip of a one-strip page libtiff writes in G4 from an ink page (ink
// below 128 black).
std::string FaxStrip(const InkPage& page)
{
    TempDir dir;
    const std::string path = dir.Path("fax.tif");
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, page.height);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(page.width + 7) / 8);
    for (std::int32_t y = 0; y < page.height; ++y) {
        std::fill(row.begin(), row.end(), std::uint8_t{0});
        for (std::int32_t x = 0; x < page.width; ++x)
            if (page.at(x, y) < 128)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0);
    }
    TIFFClose(tiff);
    return RawStrip(path);
}

// A document of `pages` fax pages of width x height, each with its own copy
// of strip.
std::string FaxDocument(std::uint32_t pages, std::uint32_t width, std::uint32_t height,
                        const std::string& strip)
{
    constexpr std::uint32_t kIfdBytes = 2 + 9 * 12 + 4;
    const auto size = static_cast<std::uint32_t>(strip.size());
    const std::uint32_t first = (kData + pages * size + 1) / 2 * 2;
    std::vector<RawIfd> ifds;
    std::string strips;
    for (std::uint32_t n = 0; n < pages; ++n) {
        RawIfd ifd = StripPage(width, height, 1, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, size);
        SetEntry(ifd, 273, kData + n * size);
        ifd.offset = first + n * kIfdBytes;
        ifd.next = n + 1 < pages ? first + (n + 1) * kIfdBytes : 0;
        ifds.push_back(ifd);
        strips += strip;
    }
    return RawTiff(first, ifds, {{kData, strips}});
}

// Decoding is bounded by the file: a page whose rows need far more work than
// its bytes pay for fails before any is decoded. A scan pays for its own
// rows, and a document's blank pages share a free allowance.
TEST(TiffDamage, WorkBeyondWhatTheBytesPayForIsRefused)
{
    const std::string pastItsBytes =
        "Bitmap image is too big to measure (far more pixels than its bytes can hold";
    // A page of handwriting at 600 dpi in G4, some 20 bytes of rows a byte:
    // 250 pages, each paid for by its own bytes alone.
    const InkPage written = HandwrittenPage(600);
    const std::string writtenStrip = FaxStrip(written);
    const auto width = static_cast<std::uint32_t>(written.width);
    const auto height = static_cast<std::uint32_t>(written.height);
    const MemorySource scans(FaxDocument(250, width, height, writtenStrip));
    tiff::TiffLayout layout;
    ASSERT_EQ(MessageOf([&] { layout = tiff::ReadTiffLayout(scans); }), "");
    ASSERT_EQ(layout.pages.size(), 250u);
    EXPECT_EQ(tiff::CountBlackInPage(scans, layout.pages[249], {}),
              static_cast<std::uint64_t>(std::count_if(written.ink.begin(), written.ink.end(),
                                                       [](std::uint8_t ink) { return ink < 128; })));
    // Blank 600-dpi pages, a bit a row: their rows come out of the free allowance.
    const std::string blankStrip((height + 7) / 8, '\xff');
    tiff::TiffLayout blank;
    EXPECT_EQ(MessageOf([&] {
        blank = tiff::ReadTiffLayout(MemorySource(FaxDocument(150, width, height, blankStrip)));
    }), "");
    EXPECT_EQ(blank.pages.size(), 150u);
    EXPECT_EQ(MessageOf([&] {
        tiff::ReadTiffLayout(MemorySource(FaxDocument(400, width, height, blankStrip)));
    }), pastItsBytes + ", page 1)");
}

// Each page of a long document costs what its own directory and strip cost,
// not a walk along the directories before it.
TEST(TiffDamage, APageOfALongDocumentReadsItsOwnDirectoryOnly)
{
    constexpr std::uint32_t kPages = 2000;
    const TallyingSource file(Chain(kPages, [](std::uint32_t n) {
        return n + 1 < kPages ? std::int64_t{n} + 1 : kEnd;
    }));
    const tiff::TiffLayout layout = tiff::ReadTiffLayout(file);
    ASSERT_EQ(layout.pages.size(), kPages);
    for (const std::size_t page : {0u, kPages / 2, kPages - 1}) {
        SCOPED_TRACE(page);
        file.read = 0;
        EXPECT_EQ(tiff::CountBlackInPage(file, layout.pages[page], {}), 1u);
        tiff::DecodePageRows(file, layout.pages[page], [](std::int32_t, auto) {});
        EXPECT_LT(file.read, 2048u);
    }
}

// In a document, a page that cannot be measured is named in the failure; a
// file of one page keeps the message as it is.
TEST(TiffDamage, APageThatCannotBeMeasuredIsNamedInItsDocument)
{
    auto cmyk = [](RawIfd& ifd) { SetEntry(ifd, 262, PHOTOMETRIC_SEPARATED); };
    auto huge = [](RawIfd& ifd) {
        SetEntry(ifd, 256, 65536);
        SetEntry(ifd, 257, 32768);
    };
    struct Case {
        std::uint32_t pages;
        std::uint32_t odd; // the page (from 0) that cannot be measured
        std::function<void(RawIfd&)> make;
        const char* message;
    };
    const Case cases[] = {
        {3, 1, cmyk, "TIFF pages in CMYK colours cannot be measured (page 2)"},
        {3, 0, cmyk, "TIFF pages in CMYK colours cannot be measured (page 1)"},
        {2, 1, huge, "Bitmap image is too big to measure (65536 x 32768 pixels, page 2)"},
        {1, 0, cmyk, "TIFF pages in CMYK colours cannot be measured"},
        {1, 0, huge, "Bitmap image is too big to measure (65536 x 32768 pixels)"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string bytes = Chain(
            c.pages, [&](std::uint32_t n) { return n + 1 < c.pages ? std::int64_t{n} + 1 : kEnd; },
            [&](std::uint32_t n, RawIfd& ifd) {
                if (n == c.odd)
                    c.make(ifd);
            });
        EXPECT_EQ(ReadAll(dir.Write("document.tif", bytes)).failure, c.message);
    }
}

// A G4 page from the fuzz target whose damaged codes libtiff accepts without
// writing every byte of a row. What the decoder leaves is blank paper on
// every pass, never what the memory held before.
TEST(TiffDamage, BytesTheDecoderLeavesUnwrittenAreBlankOnEveryPass)
{
    static constexpr unsigned char kPage[] = {
        0x49, 0x49, 0x2A, 0x00, 0xEA, 0x00, 0x00, 0x00, 0x26, 0xB9, 0x1F, 0x23, 0xA2, 0xE8, 0x8F, 0x17,
        0x8B, 0xA2, 0x3E, 0x47, 0x46, 0x20, 0x5A, 0x41, 0x05, 0xB6, 0x08, 0x8E, 0x82, 0x28, 0x75, 0x8C,
        0x42, 0x0A, 0xD6, 0x37, 0xBB, 0x4C, 0x23, 0x3A, 0xED, 0x88, 0x49, 0x61, 0x15, 0x02, 0x38, 0xC1,
        0xC2, 0x04, 0x34, 0x83, 0x84, 0x0A, 0x8A, 0x1D, 0x49, 0xAE, 0xD8, 0x20, 0xC8, 0xE8, 0x26, 0x5D,
        0x02, 0x49, 0xC2, 0x0B, 0x0D, 0x11, 0xF6, 0x10, 0x4C, 0x36, 0x90, 0x41, 0x3C, 0x22, 0x87, 0x04,
        0x0A, 0x1D, 0xC2, 0x29, 0xD8, 0x24, 0x87, 0xEC, 0x11, 0xFA, 0x92, 0x41, 0x24, 0x91, 0xEF, 0x88,
        0x66, 0x30, 0x82, 0x71, 0x60, 0x81, 0x24, 0x90, 0x44, 0x74, 0x17, 0x40, 0x82, 0x09, 0xA8, 0x41,
        0x76, 0xA2, 0x81, 0x02, 0x4A, 0xC4, 0x68, 0x11, 0x1D, 0x44, 0x52, 0x11, 0x74, 0x77, 0x30, 0xE2,
        0x2C, 0x23, 0xBA, 0x44, 0xDC, 0x10, 0x5D, 0x06, 0x25, 0xB8, 0xA0, 0x95, 0x05, 0x5E, 0x47, 0x32,
        0x3C, 0x11, 0x43, 0x94, 0x3A, 0x4D, 0x84, 0x10, 0xDF, 0xD3, 0x4D, 0x21, 0x28, 0x70, 0x96, 0x50,
        0xE8, 0x20, 0x9D, 0x94, 0x38, 0x34, 0x90, 0xC2, 0x08, 0x2C, 0x52, 0x41, 0x04, 0xF8, 0x22, 0x3E,
        0x10, 0x4C, 0xA1, 0xCC, 0x3A, 0x41, 0x05, 0xB0, 0x49, 0xBB, 0x0A, 0x21, 0xA6, 0x14, 0x76, 0x23,
        0xA4, 0x11, 0x50, 0xA0, 0x81, 0x25, 0x42, 0x50, 0xE7, 0x86, 0x96, 0x11, 0x4E, 0x82, 0x6A, 0x8A,
        0x1C, 0x27, 0x08, 0x25, 0x0C, 0x14, 0x58, 0xB8, 0x38, 0x82, 0x60, 0x92, 0x50, 0x9E, 0x10, 0x45,
        0xD0, 0x50, 0x45, 0x0E, 0x08, 0x2D, 0xA8, 0x00, 0x80, 0x08, 0x0D, 0x00, 0x00, 0x01, 0x03, 0x00,
        0x01, 0x00, 0x00, 0x00, 0x25, 0x00, 0x00, 0x00, 0x01, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x17, 0x00, 0x00, 0x00, 0x02, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x03, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00,
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00,
        0x01, 0x00, 0x00, 0x00, 0x11, 0x01, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,
        0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x15, 0x01, 0x03, 0x00,
        0x01, 0x00, 0x00, 0x00, 0x53, 0x61, 0x6E, 0x69, 0x74, 0x01, 0x00, 0x00, 0x00, 0x16, 0x01, 0x03,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x17, 0x00, 0x00, 0x00, 0x17, 0x01, 0x04, 0x00, 0x01, 0x00, 0x00,
        0x00, 0xE2, 0x00, 0x00, 0x00, 0x1C, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
        0x00, 0x29, 0x01, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x22, 0x02, 0x00,
        0x00, 0x23, 0x99, 0x7C, 0xBA, 0x30, 0x88, 0xF9, 0x74, 0x79, 0x11, 0xF2, 0x3A, 0x2E, 0x8B, 0xA2,
        0x3E, 0x6D, 0x74, 0x3A, 0x18, 0x22, 0x5D, 0x44, 0x50, 0x1C, 0x5B, 0xC8, 0xFA, 0xE2, 0x93, 0x49,
        0x63, 0x97, 0x96, 0x92, 0x48, 0x8F, 0x82, 0x2A, 0xD5, 0x04, 0x10, 0x51, 0x09, 0x06, 0x08, 0x42,
        0x84, 0x16, 0x82, 0x0A, 0xF1, 0x2E, 0x86, 0xC2, 0x0B, 0x49, 0x24, 0xC4, 0x8E, 0x88, 0xE4, 0x47,
        0xDA, 0xBA, 0x6A, 0xDA, 0x45, 0xD0, 0x45, 0x0E, 0x12, 0x88, 0xEC, 0x30, 0x40, 0x84, 0x30, 0x82,
        0xB6, 0x2E, 0xBD, 0xB1, 0x8F,
    };
    TempDir dir;
    const std::string path =
        dir.Write("left.tif", std::string(reinterpret_cast<const char*>(kPage), sizeof kPage));
    for (const int garbage : {0x00, 0xFF, 0x5A}) {
        SCOPED_TRACE(garbage);
        // Every block malloc hands out from here on holds garbage.
        mallopt(M_PERTURB, garbage);
        const Outcome outcome = ReadAll(path);
        mallopt(M_PERTURB, 0);
        EXPECT_EQ(outcome.failure, "");
        EXPECT_EQ(outcome.counts, std::vector<std::uint64_t>{14});
    }
}

} // namespace
