// What every reader does, whatever its format, through the sheet the program
// loads (SheetsOfFile, LoadSheet, CountWrittenPixels, the row visitor, a
// region, the pixels):
// - a file cut at any byte fails with one line, or counts as the whole file
//   does: never a wrong figure;
// - a few bytes that claim a huge picture end in a message, or are counted in
//   full, with nothing printed;
// - the count is what the viewer is shown, row by row, in a region and pixel
//   by pixel;
// - the column steps run to the width, and a step stops the count;
// - the files other writers made count as the reference readers agreed
//   (tests/data/<format>-writers/counts.csv, one form for every format).
// Every check runs for every reader of the table at the end of this file: a
// new reader joins with its entry there. What only one format has (a TIFF's
// colour-map warnings, run-length codes, PDF page trees) stays in that
// format's own tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <tiffio.h>

#include "measure/sheet.h"
#include "measure/sheet_ref.h"
#include "measure/sheet_rows.h"
#include "testing/csv_table.h"
#include "testing/jpeg_test_files.h"
#include "testing/pdf_test_files.h"
#include "testing/png_test_files.h"
#include "testing/sheet_test_support.h"
#include "testing/sheet_writer.h"
#include "testing/tiff_test_files.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

const std::string kData = TAVO_TEST_DATA;
const std::string kNotValid = "Bitmap image is not valid";
const std::string kTooBig = "Bitmap image is too big to measure (";
const std::string kPastItsBytes =
    "Bitmap image is too big to measure (far more pixels than its bytes can hold)";

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// ---- The table's terms ----------------------------------------------------------

// A message as a check expects it: the whole of it, or how it starts.
struct Said {
    std::string text;
    bool whole = true;

    bool Fits(const std::string& message) const
    {
        return whole ? message == text : message.starts_with(text);
    }
};

Said Whole(const std::string& text)
{
    return {text, true};
}

Said Start(const std::string& text)
{
    return {text, false};
}

// A sound file of the reader's, of one page or several.
struct Sample {
    std::string name;
    std::string bytes;
    // Cuts shorter than this never count (the whole size: no cut counts).
    std::size_t countsFrom = 0;
};

// A few bytes that claim a huge picture: their failure, or (Whole("")) the
// black pixels they truly hold, counted in full.
struct Claim {
    std::string name;
    std::string bytes;
    Said said;
    std::int64_t black = 0;
};

struct Reader {
    std::string format;    // the writers' table is tests/data/<format, lower case>-writers
    std::string extension; // with its dot
    // What a cut may fail with.
    std::vector<Said> cutFailures;
    // An empty file loads as a sheet without pixels, rather than failing.
    bool emptyLoadsAsNothing = false;
    std::function<std::vector<Sample>()> samples;
    std::function<std::vector<Claim>()> claims;
    std::size_t leastWriterRows = 1; // the writers' table holds at least so many
};

// A failing check names its reader by its format.
void PrintTo(const Reader& reader, std::ostream* out)
{
    *out << reader.format;
}

// ---- Measuring as the program and the viewer do ---------------------------------------

// The black pixels of a region's stretches.
class RegionBlack final : public SheetSpanSink {
public:
    void Run(std::int32_t, std::int32_t, std::uint32_t count, std::uint32_t colour) override
    {
        black += colour == 0 ? count : 0;
    }
    void Colours(std::int32_t, std::int32_t, std::span<const std::uint32_t> colours) override
    {
        black += std::count(colours.begin(), colours.end(), 0u);
    }
    std::int64_t black = 0;
};

// The black pixels the pixel visitor tells.
class PixelsBlack final : public SheetPixelSink {
public:
    void Run(std::int32_t, std::int32_t, std::uint32_t, std::uint32_t count,
             std::uint32_t colour) override
    {
        black += colour == 0 ? count : 0;
    }
    void Colours(std::int32_t, std::int32_t, std::uint32_t,
                 std::span<const std::uint32_t> colours) override
    {
        black += std::count(colours.begin(), colours.end(), 0u);
    }
    std::int64_t black = 0;
};

struct Seen {
    bool loaded = false;
    std::string failure; // of the load or the count; empty when counted
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t black = 0;
    std::int64_t steps = 0;
};

// Loads a sheet and counts it, with its column steps. The row visitor must
// fail alike, or show the count's black pixels in rows top to bottom, each as
// wide as the sheet. With everything, a region (the whole sheet and the sheet
// without its outer rows and columns) and the pixels show them too.
Seen Measure(const std::function<void(SheetPicture&)>& load, bool everything)
{
    Seen seen;
    SheetPicture picture;
    seen.failure = MessageOf([&] {
        load(picture);
        seen.loaded = true;
        seen.width = picture.Width();
        seen.height = picture.Height();
        seen.black = CountWrittenPixels(picture, [&seen] { ++seen.steps; });
    });
    EXPECT_EQ(seen.failure.find('\n'), std::string::npos) << seen.failure;
    if (!seen.loaded)
        return seen;

    const SheetRegion inner{1, 1, seen.width - 2, seen.height - 2};
    std::int64_t shown = 0;
    std::int64_t shownInside = 0;
    std::int32_t next = 0;
    const std::string rowFailure = MessageOf([&] {
        VisitSheetRows(picture, [&](std::int32_t y, std::span<const std::uint32_t> colours) {
            EXPECT_EQ(y, next++);
            EXPECT_EQ(colours.size(), static_cast<std::size_t>(seen.width));
            for (std::size_t x = 0; x < colours.size(); ++x) {
                shown += colours[x] == 0;
                const bool inside = y >= inner.top && y < inner.top + inner.height
                    && static_cast<std::int32_t>(x) >= inner.left
                    && static_cast<std::int32_t>(x) < inner.left + inner.width;
                shownInside += inside && colours[x] == 0;
            }
        });
    });
    EXPECT_EQ(rowFailure, seen.failure);
    if (!seen.failure.empty())
        return seen;
    EXPECT_EQ(next, seen.height);
    EXPECT_EQ(shown, seen.black);
    if (!everything || seen.width == 0 || seen.height == 0)
        return seen;

    const SheetRegion whole{0, 0, seen.width, seen.height};
    RegionBlack region;
    VisitSheetRegion(picture, whole, region);
    EXPECT_EQ(region.black, seen.black);
    PixelsBlack pixels;
    VisitSheetPixels(picture, whole, pixels);
    EXPECT_EQ(pixels.black, seen.black);
    if (inner.width > 0 && inner.height > 0) {
        RegionBlack insideRegion;
        VisitSheetRegion(picture, inner, insideRegion);
        EXPECT_EQ(insideRegion.black, shownInside);
        PixelsBlack insidePixels;
        VisitSheetPixels(picture, inner, insidePixels);
        EXPECT_EQ(insidePixels.black, shownInside);
    }
    return seen;
}

// Every page of the file at path, as the program finds them.
std::vector<Seen> MeasurePages(const std::string& path, bool everything)
{
    std::vector<Seen> pages;
    for (const SheetRef& sheet : SheetsOfFile(path))
        pages.push_back(Measure([&](SheetPicture& picture) { LoadSheet(picture, sheet); }, everything));
    return pages;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

class EveryReader : public ::testing::TestWithParam<Reader> {};

// ---- The checks ---------------------------------------------------------------------

TEST_P(EveryReader, ACutAtAnyByteFailsOrCountsAsTheWholeFile)
{
    const Reader& reader = GetParam();
    TempDir dir;
    for (const Sample& sample : reader.samples()) {
        SCOPED_TRACE(sample.name);
        const std::vector<Seen> intact =
            MeasurePages(dir.Write("whole" + reader.extension, sample.bytes), false);
        ASSERT_FALSE(intact.empty());
        for (const Seen& page : intact)
            ASSERT_EQ(page.failure, "");
        std::size_t countedCuts = 0;
        ::testing::internal::CaptureStderr();
        for (std::size_t cut = 0; cut < sample.bytes.size(); ++cut) {
            const std::string path =
                dir.Write("cut" + std::to_string(cut) + reader.extension, sample.bytes.substr(0, cut));
            const std::vector<Seen> pages = MeasurePages(path, false);
            std::filesystem::remove(path);
            bool counted = false;
            for (std::size_t n = 0; n < pages.size(); ++n) {
                const Seen& page = pages[n];
                if (!page.failure.empty()) {
                    EXPECT_TRUE(std::any_of(reader.cutFailures.begin(), reader.cutFailures.end(),
                                            [&](const Said& said) { return said.Fits(page.failure); }))
                        << "cut at " << cut << ": " << page.failure;
                    continue;
                }
                if (cut == 0 && reader.emptyLoadsAsNothing) {
                    EXPECT_EQ(page.width, 0);
                    EXPECT_EQ(page.height, 0);
                    EXPECT_EQ(page.black, 0);
                    continue;
                }
                counted = true;
                EXPECT_GE(cut, sample.countsFrom) << "counted, cut at " << cut;
                ASSERT_LT(n, intact.size()) << "cut at " << cut;
                EXPECT_EQ(page.width, intact[n].width) << "cut at " << cut << ", page " << n + 1;
                EXPECT_EQ(page.height, intact[n].height) << "cut at " << cut << ", page " << n + 1;
                EXPECT_EQ(page.black, intact[n].black) << "cut at " << cut << ", page " << n + 1;
            }
            countedCuts += counted;
        }
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        // Cut within or before its pixels, a file is never measured.
        EXPECT_LT(countedCuts, sample.bytes.size() / 2);
    }
}

TEST_P(EveryReader, AFewBytesClaimingAHugePictureEndInAMessageOrCountInFull)
{
    const Reader& reader = GetParam();
    for (const Claim& claim : reader.claims()) {
        SCOPED_TRACE(claim.name);
        ::testing::internal::CaptureStderr();
        Counted counted;
        const std::string message =
            MessageOf([&] { counted = LoadAndCountBytes(claim.bytes, "claim" + reader.extension); });
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(claim.said.Fits(message)) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        if (message.empty()) {
            EXPECT_EQ(counted.black, claim.black);
        }
    }
}

TEST_P(EveryReader, TheCountIsWhatTheViewerShows)
{
    const Reader& reader = GetParam();
    TempDir dir;
    for (const Sample& sample : reader.samples()) {
        SCOPED_TRACE(sample.name);
        const std::string path = dir.Write("sample" + reader.extension, sample.bytes);
        for (const Seen& page : MeasurePages(path, true)) {
            EXPECT_EQ(page.failure, "");
            EXPECT_GT(page.black, 0);
        }
    }
}

TEST_P(EveryReader, TheStepsRunToTheWidthAndAStepStopsTheCount)
{
    struct Stop {};
    const Reader& reader = GetParam();
    for (const Sample& sample : reader.samples()) {
        SCOPED_TRACE(sample.name);
        SheetPicture picture;
        LoadSheetFromMemory(picture, sample.bytes, "sample" + reader.extension);
        const Counted counted = CountLoaded(picture);
        EXPECT_EQ(counted.steps, counted.width);
        int steps = 0;
        EXPECT_THROW(CountWrittenPixels(picture,
                                        [&steps] {
                                            ++steps;
                                            throw Stop{};
                                        }),
                     Stop);
        EXPECT_EQ(steps, 1);
        // The same picture counts in full afterwards.
        EXPECT_EQ(CountWrittenPixels(picture, {}), counted.black);
    }
}

// Every row of the format's writers' table: the page's size and count, or its
// refusal (at its load when the table gives it no size, else at its count),
// the viewer's rows, region and pixels alike, the steps up to the width.
TEST_P(EveryReader, TheWritersFilesCountAsTheReferenceReadersAgreed)
{
    const Reader& reader = GetParam();
    const std::string folder = kData + "/" + Lower(reader.format) + "-writers/";
    const std::vector<CsvRow> rows = ReadTable(folder + "counts.csv");
    EXPECT_GE(rows.size(), reader.leastWriterRows) << folder;
    std::map<std::string, std::int32_t> pages;
    for (const CsvRow& row : rows)
        ++pages[row.at("file")];
    for (const CsvRow& row : rows) {
        const std::string path = folder + row.at("file");
        const std::int32_t page = std::stoi(row.at("page")) + 1;
        SCOPED_TRACE(row.at("file") + " page " + std::to_string(page));
        const std::vector<SheetRef> sheets = SheetsOfFile(path);
        ASSERT_EQ(sheets.size(), static_cast<std::size_t>(pages[row.at("file")]));
        const SheetRef& sheet = sheets.at(static_cast<std::size_t>(page - 1));
        EXPECT_EQ(sheet, (SheetRef{path, page, pages[row.at("file")]}));
        const auto load = [&](SheetPicture& picture) { LoadSheet(picture, sheet); };
        const std::string& refusal = row.at("refusal");
        if (row.at("width") == "0") {
            ASSERT_NE(refusal, "");
            SheetPicture picture;
            EXPECT_EQ(MessageOf([&] { load(picture); }), refusal);
            continue;
        }
        const Seen seen = Measure(load, true);
        EXPECT_EQ(seen.width, std::stoi(row.at("width")));
        EXPECT_EQ(seen.height, std::stoi(row.at("height")));
        if (!refusal.empty()) {
            EXPECT_EQ(seen.failure, refusal);
            continue;
        }
        EXPECT_EQ(seen.failure, "");
        EXPECT_EQ(seen.black, std::stoll(row.at("written")));
        EXPECT_EQ(seen.steps, seen.width);
    }
}

// ---- BMP ------------------------------------------------------------------------------

std::vector<Sample> BmpSamples()
{
    std::vector<Sample> samples;
    for (const SheetForm form : AllSheetForms()) {
        const std::string bytes = WriteSheet(PatternMask(13, 5), form);
        // Run-length codes that miss only their end still count.
        samples.push_back({SheetFormName(form), bytes, IsRunLengthForm(form) ? 0 : bytes.size()});
    }
    return samples;
}

std::string WithSize(std::string file, std::uint32_t width, std::uint32_t height)
{
    PutLe32(file, field::kWidth, width);
    PutLe32(file, field::kHeight, height);
    return file;
}

std::vector<Claim> BmpClaims()
{
    std::string emptyRows;
    for (int i = 0; i < 48; ++i)
        emptyRows += Bytes({0, 0});
    return {
        {"2 x 2^30 pixels in a 40-byte run-length file", CodedSheet(8, 2, 1 << 30, Bytes({0, 1})),
         Whole(kTooBig + "2 x 1073741824 pixels)")},
        // Said before the rows are looked for.
        {"65536 x 32768 in plain rows", WithSize(WriteSheet(PatternMask(5, 3), SheetForm::Gray8), 65536, 32768),
         Whole(kTooBig + "65536 x 32768 pixels)")},
        {"46340 x 46340 claimed by a hundred bytes of codes", CodedSheet(8, 46340, 46340, emptyRows),
         Whole(kNotValid)},
    };
}

// ---- TIFF -----------------------------------------------------------------------------

// Pages of the pattern as libtiff codes them, laid out by hand with the
// directory first and the strip after it, so that cuts fall in the pixel
// data of a whole directory; and a document of three pages (palette, grey in
// LZW, fax) as libtiff writes it, classic and BigTIFF.
std::vector<Sample> TiffSamples()
{
    TempDir dir;
    std::vector<Sample> samples;
    const Mask mask = PatternMask(45, 31);
    const struct {
        const char* name;
        std::uint16_t compression;
        std::uint16_t bits;
        std::uint16_t photometric;
    } strips[] = {
        {"G4", COMPRESSION_CCITTFAX4, 1, PHOTOMETRIC_MINISWHITE},
        {"G3", COMPRESSION_CCITTFAX3, 1, PHOTOMETRIC_MINISWHITE},
        {"grey LZW", COMPRESSION_LZW, 8, PHOTOMETRIC_MINISBLACK},
        {"grey Deflate", COMPRESSION_ADOBE_DEFLATE, 8, PHOTOMETRIC_MINISBLACK},
        {"grey PackBits", COMPRESSION_PACKBITS, 8, PHOTOMETRIC_MINISBLACK},
        {"grey", COMPRESSION_NONE, 8, PHOTOMETRIC_MINISBLACK},
    };
    for (const auto& s : strips) {
        TiffPagePicture page;
        page.width = 45;
        page.height = 31;
        page.bits = s.bits;
        page.photometric = s.photometric;
        page.compression = s.compression;
        for (std::size_t i = 0; i < mask.black.size(); ++i)
            page.values.push_back(mask.black[i] == (s.bits == 1) ? 1 : (i % 3 == 0 ? 0 : 200));
        const std::string written = dir.Path("written.tif");
        WriteTiff(written, {page});
        const std::string strip = RawStrip(written);
        const std::string bytes = RawTiff(
            8, {StripPage(45, 31, s.bits, s.compression, s.photometric,
                          static_cast<std::uint32_t>(strip.size()))},
            {{kRawStripAt, strip}});
        samples.push_back({s.name, bytes, bytes.size()});
    }

    const Mask small = PatternMask(19, 7);
    TiffPagePicture palette;
    palette.width = 19;
    palette.height = 7;
    palette.photometric = PHOTOMETRIC_PALETTE;
    palette.colourMap.assign(3 * 256, 65535);
    palette.colourMap[0] = palette.colourMap[256] = palette.colourMap[512] = 0;
    TiffPagePicture grey = palette;
    grey.photometric = PHOTOMETRIC_MINISBLACK;
    grey.compression = COMPRESSION_LZW;
    grey.colourMap.clear();
    for (const bool black : small.black) {
        palette.values.push_back(black ? 0 : 1);
        grey.values.push_back(black ? 0 : 200);
    }
    const TiffPagePicture fax = G4Page(19, 7, small.black);
    for (const bool big : {false, true}) {
        const std::string bytes = WriteTiff(dir.Path("three.tif"), {palette, grey, fax}, big);
        samples.push_back({big ? "three pages, BigTIFF" : "three pages", bytes, bytes.size()});
    }
    return samples;
}

std::vector<Claim> TiffClaims()
{
    const auto page = [](std::uint32_t width, std::uint32_t height,
                         std::uint16_t compression = COMPRESSION_NONE) {
        return RawTiff(8, {StripPage(width, height, 8, compression, PHOTOMETRIC_MINISBLACK, 40)},
                       {{kRawStripAt, std::string(40, '\0')}});
    };
    const std::string zeros = ZerosDeflated(INT32_MAX);
    // Group 4, every row white like the row above: one bit a row.
    const std::string white(20000 / 8, '\xff');
    const std::string fax = RawTiff(
        8, {StripPage(20000, 20000, 1, COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE,
                      static_cast<std::uint32_t>(white.size()))},
        {{kRawStripAt, white}});
    TiffPagePicture black;
    black.width = 4000;
    black.height = 4000;
    black.compression = COMPRESSION_ADOBE_DEFLATE;
    black.rowsPerStrip = 4000;
    black.values.assign(std::size_t{4000} * 4000, 0);
    TempDir dir;
    const std::string deflated = WriteTiff(dir.Path("black.tif"), {black});
    EXPECT_LT(deflated.size(), 100000u);
    return {
        {"46340 x 46340 in a few bytes of data", page(46340, 46340), Start(kNotValid)},
        {"46340 x 46340 in a few bytes of G4", page(46340, 46340, COMPRESSION_CCITTFAX4),
         Start(kPastItsBytes)},
        {"past the 32-bit count", page(65536, 32768), Start(kTooBig + "65536 x 32768 pixels)")},
        {"the widest page", page(0xFFFFFFFF, 1), Start(kTooBig + "4294967295 x 1 pixels)")},
        {"tiles of 32 MiB", DeflatedTilesPage(20000, 4096, 8192, 4096),
         Start(kTooBig + "tiles of 8192 x 4096 pixels)")},
        {"2^31 - 1 grey rows in 2 MB of deflated zeros",
         RawTiff(8, {StripPage(1, INT32_MAX, 8, COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_MINISBLACK,
                               static_cast<std::uint32_t>(zeros.size()))},
                 {{kRawStripAt, zeros}}),
         Whole(kPastItsBytes)},
        {"20000 x 20000 white in a bit a row of G4", fax, Whole(""), 0},
        {"4000 x 4000 black deflated", deflated, Whole(""), 16000000},
    };
}

// ---- PNG ------------------------------------------------------------------------------

// The pattern, plain and interlaced: every cut before the closing IEND chunk
// fails, even one in the last checksum.
std::vector<Sample> PngSamples()
{
    std::vector<Sample> samples;
    for (const bool interlaced : {false, true}) {
        const std::string bytes = PngBytes(PatternPng(37, 23, interlaced));
        samples.push_back({interlaced ? "interlaced" : "plain", bytes, bytes.size() - 12});
    }
    return samples;
}

std::vector<Claim> PngClaims()
{
    const std::string signature(kPngSignature, 8);
    const std::string end = PngChunk("IEND", "");
    const std::string fewBytes = PngChunk("IDAT", ZlibCompress(std::string(100, '\0')));
    const auto png = [&](std::uint32_t width, std::uint32_t height, int bits, int colourType,
                         const std::string& data) {
        return signature + PngChunk("IHDR", PngHeaderData(width, height, bits, colourType, false))
            + data + end;
    };
    // 400 million black pixels, 1 bit each, in some 50 KB.
    constexpr std::uint32_t kSide = 20000;
    std::string blackRows;
    blackRows.reserve(std::size_t{kSide} * (kSide / 8 + 1));
    for (std::uint32_t y = 0; y < kSide; ++y)
        blackRows += std::string(kSide / 8 + 1, '\0');
    const std::string black = png(kSide, kSide, 1, 0, PngChunk("IDAT", ZlibCompress(blackRows)));
    EXPECT_LT(black.size(), 1000000u);
    return {
        {"46340 x 46340 in a few bytes of data", png(46340, 46340, 1, 0, fewBytes),
         Start(kNotValid)},
        {"past the 32-bit count", png(2147483647, 2147483647, 1, 0, fewBytes),
         Start(kTooBig + "2147483647 x 2147483647 pixels)")},
        {"rows wider than the memory budget", png(600000, 2, 16, 6, fewBytes),
         Start(kTooBig + "600000 x 2 pixels)")},
        // Sound, but decoding more than the bytes pay for: refused before any row.
        {"RGBA16 of deflated zeros, 524287 x 4096 in 16.7 MB",
         png(524287, 4096, 16, 6,
             PngChunk("IDAT", ZerosDeflated(std::uint64_t{4096} * (1 + 524287 * 8)))),
         Start(kPastItsBytes)},
        {"1-bit rows of deflated zeros, 1 x 2^27 in 261 KB",
         png(1, 1u << 27, 1, 0, PngChunk("IDAT", ZerosDeflated(std::uint64_t{2} << 27))),
         Start(kPastItsBytes)},
        {"20000 x 20000 black in 50 KB", black, Whole(""), std::int64_t{kSide} * kSide},
    };
}

// ---- JPEG -----------------------------------------------------------------------------

// Every form of coding, and files of other writers: no cut counts.
std::vector<Sample> JpegSamples()
{
    std::vector<Sample> samples;
    for (const JpegForm& form : JpegForms()) {
        const std::string bytes = JpegBytes(form.picture);
        samples.push_back({form.name, bytes, bytes.size()});
    }
    for (const char* name :
         {"cjpeg-progressive.jpg", "cjpeg-restart.jpg", "qt-grey8.jpg", "cjpeg-arithmetic.jpg"}) {
        const std::string bytes = Slurp(kData + "/jpeg-writers/" + name);
        EXPECT_FALSE(bytes.empty()) << name;
        samples.push_back({name, bytes, bytes.size()});
    }
    return samples;
}

// The header's claims end before the library takes memory for them.
std::vector<Claim> JpegClaims()
{
    JpegPicture progressive = JpegSquares(40, 40, JpegSpace::YCbCr);
    progressive.progressive = true;
    JpegPicture progressiveGrey = JpegSquares(40, 40, JpegSpace::Grey);
    progressiveGrey.progressive = true;
    JpegPicture progressive444 = progressive;
    progressive444.hSample = 1;
    progressive444.vSample = 1;
    JpegPicture separate = JpegSquares(40, 40, JpegSpace::YCbCr);
    separate.separateScans = true;
    const std::string baseline = JpegBytes(JpegSquares(40, 40, JpegSpace::YCbCr));
    const std::string corrupt = kNotValid + " (Corrupt JPEG data: ";
    return {
        {"a baseline page of 2.1 gigapixels in a few bytes", WithJpegSize(baseline, 46000, 46000),
         Start(corrupt)},
        {"past the 32-bit count", WithJpegSize(baseline, 65500, 65500),
         Start(kTooBig + "65500 x 65500 pixels)")},
        {"past the library's largest side", WithJpegSize(baseline, 65535, 10),
         Start(kTooBig + "65535 x 10 pixels)")},
        {"no rows", WithJpegSize(baseline, 40, 0), Start(kNotValid + " (Empty JPEG image")},
        {"progressive, 2.7 GB of coefficients", WithJpegSize(JpegBytes(progressive), 30000, 30000),
         Start(kTooBig + "30000 x 30000 pixels)")},
        {"a scan a component, 2.7 GB of coefficients",
         WithJpegSize(JpegBytes(separate), 30000, 30000), Start(kTooBig + "30000 x 30000 pixels)")},
        {"progressive grey just within the coefficient store",
         WithJpegSize(JpegBytes(progressiveGrey), 16000, 16000), Start(corrupt)},
        {"progressive 4:4:4 colour A4 page at 600 dpi",
         WithJpegSize(JpegBytes(progressive444), 4960, 7016), Start(corrupt)},
    };
}

// ---- PDF ------------------------------------------------------------------------------

// Documents of the writers' table; qpdf repairs a document cut after its
// image (its cross-reference table lost), and such a page is measured when
// its image still decodes whole.
std::vector<Sample> PdfSamples()
{
    std::vector<Sample> samples;
    for (const char* name : {"tiff2pdf-g4.pdf", "img2pdf-png-grey.pdf", "hand-inverted-1bit.pdf",
                             "img2pdf-jpx-grey.pdf", "qpdf-object-streams.pdf",
                             "qpdf-encrypted-aes256.pdf", "img2pdf-jpeg.pdf",
                             "tiff2pdf-three-pages.pdf"}) {
        const std::string bytes = Slurp(kData + "/pdf-writers/" + name);
        EXPECT_FALSE(bytes.empty()) << name;
        samples.push_back({name, bytes, 0});
    }
    return samples;
}

// The images of the hostile documents that claim huge sizes.
std::vector<Claim> PdfClaims()
{
    const std::map<std::string, Said> claims = {
        {"an image claiming 2^31 columns", Whole(kTooBig + "2147483648 x 2 pixels)")},
        {"an image claiming 2^30 pixels in a few bytes",
         Whole(kNotValid + " (image data ends at row 1 of 32768)")},
    };
    std::vector<Claim> found;
    for (const HostilePdf& document : HostilePdfs())
        if (const auto claim = claims.find(document.name); claim != claims.end())
            found.push_back({document.name, document.bytes, claim->second});
    EXPECT_EQ(found.size(), claims.size());
    return found;
}

// ---- The table ------------------------------------------------------------------------

std::vector<Reader> Readers()
{
    return {
        {"BMP", ".bmp", {Whole("Stream read error"), Whole(kNotValid)}, true, BmpSamples, BmpClaims,
         70},
        {"TIFF", ".tif", {Start(kNotValid)}, false, TiffSamples, TiffClaims, 35},
        {"PNG", ".png", {Start(kNotValid)}, false, PngSamples, PngClaims, 20},
        {"JPEG", ".jpg", {Start(kNotValid + " (")}, false, JpegSamples, JpegClaims, 32},
        {"PDF", ".pdf", {Start(kNotValid)}, false, PdfSamples, PdfClaims, 30},
    };
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryReader, ::testing::ValuesIn(Readers()),
                         [](const ::testing::TestParamInfo<Reader>& info) {
                             return info.param.format;
                         });

} // namespace
