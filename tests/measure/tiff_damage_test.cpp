// Damaged and hostile TIFF files: each ends in one clear line, quickly, with
// nothing printed; pixel data that is cut short is an error, never blank paper.
#include <gtest/gtest.h>

#include <malloc.h>

#include <tiffio.h>

#include "error.h"
#include "byte_source.h"
#include "sheet_test_support.h"
#include "tiff/tiff_reader.h"
#include "tiff_test_files.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint32_t kData = 512; // where hand-made files keep their strip

// What reading a file gives: the layout's failure, or per page the count's
// outcome, which the row decoding must repeat exactly.
struct Outcome {
    std::string failure;
    std::vector<std::uint64_t> counts;
};

Outcome ReadAll(const std::string& path)
{
    Outcome outcome;
    try {
        const auto opened = FileSource::Open(path);
        const ByteSource& file = *opened;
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
                throw Error(counted);
            EXPECT_EQ(shown, outcome.counts.back());
        }
    } catch (const Error& e) {
        outcome.failure = e.what();
        EXPECT_EQ(outcome.failure.find('\n'), std::string::npos) << outcome.failure;
    }
    return outcome;
}

// The first strip of a libtiff-written page, as stored.
std::string RawStrip(const std::string& path)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    std::string strip(static_cast<std::size_t>(TIFFRawStripSize(tiff, 0)), '\0');
    TIFFReadRawStrip(tiff, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
    TIFFClose(tiff);
    return strip;
}

// A page whose directory comes first and its one strip at kData.
RawIfd StripPage(std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                 std::uint16_t compression, std::uint16_t photometric, std::uint32_t stripBytes)
{
    return {8,
            {{256, kLong, width},
             {257, kLong, height},
             {258, kShort, bits},
             {259, kShort, compression},
             {262, kShort, photometric},
             {273, kLong, kData},
             {277, kShort, 1},
             {278, kLong, height},
             {279, kLong, stripBytes}}};
}

TEST(TiffDamage, PixelDataCutAnywhereIsAnErrorNeverBlankPaper)
{
    TempDir dir;
    const Mask mask = PatternMask(45, 31);
    struct Case {
        std::uint16_t compression;
        std::uint16_t bits;
        std::uint16_t photometric;
    };
    for (const Case c : {Case{COMPRESSION_CCITTFAX4, 1, PHOTOMETRIC_MINISWHITE},
                         Case{COMPRESSION_CCITTFAX3, 1, PHOTOMETRIC_MINISWHITE},
                         Case{COMPRESSION_LZW, 8, PHOTOMETRIC_MINISBLACK},
                         Case{COMPRESSION_ADOBE_DEFLATE, 8, PHOTOMETRIC_MINISBLACK},
                         Case{COMPRESSION_PACKBITS, 8, PHOTOMETRIC_MINISBLACK},
                         Case{COMPRESSION_NONE, 8, PHOTOMETRIC_MINISBLACK}}) {
        SCOPED_TRACE(c.compression);
        TiffPageSpec spec;
        spec.width = 45;
        spec.height = 31;
        spec.bits = c.bits;
        spec.photometric = c.photometric;
        spec.compression = c.compression;
        for (std::size_t i = 0; i < mask.black.size(); ++i)
            spec.values.push_back(mask.black[i] == (c.bits == 1) ? 1 : (i % 3 == 0 ? 0 : 200));
        const std::string written = dir.Path("written.tif");
        WriteTiff(written, {spec});
        const std::string strip = RawStrip(written);
        const std::string whole = RawTiff(
            8, {StripPage(45, 31, c.bits, c.compression, c.photometric,
                          static_cast<std::uint32_t>(strip.size()))},
            {{kData, strip}});
        const Outcome intact = ReadAll(dir.Write("whole.tif", whole));
        ASSERT_EQ(intact.failure, "");
        ASSERT_EQ(intact.counts.size(), 1u);
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            const Outcome outcome = ReadAll(dir.Write("cut.tif", whole.substr(0, cut)));
            EXPECT_NE(outcome.failure, "") << "cut at " << cut;
        }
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
        {"huge page, a few bytes of data", page(46340, 46340, kData, 40), notValid},
        {"huge page, G4", page(46340, 46340, kData, 40, COMPRESSION_CCITTFAX4),
         "Bitmap image is too big to measure (far more pixels than its bytes can hold)"},
        {"past the 32-bit count", page(65536, 32768, kData, 40),
         "Bitmap image is too big to measure (65536 x 32768 pixels)"},
        {"the widest page", page(0xFFFFFFFF, 1, kData, 40),
         "Bitmap image is too big to measure (4294967295 x 1 pixels)"},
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

// Bytes in memory that tally what is read of them.
class TallyingSource final : public ByteSource {
public:
    explicit TallyingSource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t Size() const override { return bytes_.Size(); }
    void ReadExactlyAt(std::uint64_t offset, std::uint8_t* into, std::size_t n) const override
    {
        read += n;
        bytes_.ReadExactlyAt(offset, into, n);
    }
    mutable std::uint64_t read = 0;

private:
    MemorySource bytes_;
};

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

TEST(TiffDamage, SmallFilesOfManyPixelsAreCountedInFull)
{
    TempDir dir;
    // Group 4, every row white like the row above: one bit a row.
    const std::uint32_t side = 20000;
    const std::string white(side / 8, '\xff');
    const std::string fax = RawTiff(
        8, {StripPage(side, side, 1, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE,
                      static_cast<std::uint32_t>(white.size()))},
        {{kData, white}});
    const auto faxOpened = FileSource::Open(dir.Write("fax.tif", fax));
    const ByteSource& faxFile = *faxOpened;
    const tiff::TiffLayout faxLayout = tiff::ReadTiffLayout(faxFile);
    EXPECT_EQ(tiff::CountBlackInPage(faxFile, faxLayout.pages[0], {}), 0u);

    // Deflate: 16 million black pixels in a few kilobytes.
    TiffPageSpec spec;
    spec.width = 4000;
    spec.height = 4000;
    spec.compression = COMPRESSION_ADOBE_DEFLATE;
    spec.rowsPerStrip = 4000;
    spec.values.assign(std::size_t{4000} * 4000, 0);
    const std::string path = dir.Path("deflate.tif");
    EXPECT_LT(WriteTiff(path, {spec}).size(), 100000u);
    const auto opened = FileSource::Open(path);
    const ByteSource& file = *opened;
    const tiff::TiffLayout layout = tiff::ReadTiffLayout(file);
    EXPECT_EQ(tiff::CountBlackInPage(file, layout.pages[0], {}), 16000000u);
}

} // namespace
