// The TIFF reader: every form a page can take, against the picture it was
// written from; pages and thumbnails; the forms it refuses. (The files real
// writers made, the compatibility table: every_reader_test.) The count and the viewer's rows agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include <tiffio.h>

#include "measure/errors/error.h"
#include "measure/formats/tiff/tiff_reader.h"
#include "measure/io/byte_source.h"
#include "measure/sheet_rows.h"
#include "testing/tiff_test_files.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;
namespace tiff = tavo::tiff; // not libtiff's struct tiff

// Two readings of one page, the count and the decoded rows, kept apart so that a test can hold
// each against the mask instead of only against the other.
struct PageRead {
    std::uint64_t counted = 0;
    Mask shown;
};

// Reads the page twice, through the counting call and through the row callback, and checks on the
// way that the rows arrive from the top down with none skipped or repeated. Every test that wants
// both readings goes through here.
PageRead ReadPage(const ByteSource& file, const tiff::TiffPage& page)
{
    PageRead read;
    read.counted = tiff::CountBlackInPage(file, page, {});
    read.shown = Mask::Blank(page.width, page.height);
    // The row expected next. It goes up once per callback, so after the last row it is also the
    // number of rows delivered.
    std::int32_t next = 0;
    tiff::DecodePageRows(file, page, [&](std::int32_t y, std::span<const std::uint32_t> colours) {
        EXPECT_EQ(y, next++);
        // A fatal assertion needs a function that returns void, which this lambda is and ReadPage
        // is not. A failure leaves the callback before the loop below uses the wrong width as the
        // row stride.
        ASSERT_EQ(colours.size(), static_cast<std::size_t>(page.width));
        // A pixel counts as shown black only when its whole 32-bit colour is 0, so a near-black
        // such as 0x010101 stays blank in the mask.
        for (std::size_t x = 0; x < colours.size(); ++x)
            read.shown.black[static_cast<std::size_t>(y) * colours.size() + x] = colours[x] == 0;
    });
    // Catches a decoder that stops early: each row it did deliver would have passed the check of
    // its number.
    EXPECT_EQ(next, page.height);
    return read;
}

// The values of a page: black where the mask is, elsewhere a round of blank
// values that includes the near-blacks.
std::vector<std::uint32_t> Values(const Mask& mask, int samples,
                                  const std::vector<std::uint32_t>& black,
                                  const std::vector<std::vector<std::uint32_t>>& blanks)
{
    // The samples of a pixel stand side by side, also for forms that are stored in planes. Each
    // pixel list must hold at least samples values, and blanks must not be empty if the mask has a
    // blank pixel.
    std::vector<std::uint32_t> values;
    for (std::size_t i = 0; i < mask.black.size(); ++i) {
        // The round runs on the pixel's index, black pixels included: with the three blanks of
        // "grey 2", a blank pixel 4 takes blanks[1], the value 1. A 1 x 1 page can therefore show
        // only the first blank.
        const auto& pixel = mask.black[i] ? black : blanks[i % blanks.size()];
        for (int s = 0; s < samples; ++s)
            values.push_back(pixel[static_cast<std::size_t>(s)]);
    }
    return values;
}

// One way to store a page, with the sample values that must read as black and those that must not.
// The name is also the key by which FormCases and the palette test find a case, so it must be
// unique.
struct FormCase {
    const char* name = "";
    TiffPagePicture drawing; // without size and values
    // The samples of a single black pixel, as many as drawing.samples.
    std::vector<std::uint32_t> black;
    // Pixels that must not count as black, each with as many samples as black has.
    std::vector<std::vector<std::uint32_t>> blanks;
};

// Builds a TIFF colour map, which holds all the reds, then all the greens, then all the blues.
// Size must be 2 to the power of the bits a sample, and there may be no more entries than that, or
// one colour would run into the next.
std::vector<std::uint16_t> Map(std::initializer_list<std::array<std::uint16_t, 3>> entries,
                               std::size_t size)
{
    // Entries that are not listed stay white, so an index used by mistake does not read as black.
    std::vector<std::uint16_t> map(3 * size, 0xFFFF);
    std::size_t i = 0;
    for (const auto& e : entries) {
        // With size 256, entry 1 given as {0, 0, 256} lands at 1, 257 and 513.
        for (std::size_t c = 0; c < 3; ++c)
            map[c * size + i] = e[c];
        ++i;
    }
    return map;
}

// Sets only the fields that nearly every case states. Size and values must be filled in before
// writing, and alpha, planes, tiles, strips and colour map are set by the caller where the form
// needs them.
TiffPagePicture FormPicture(std::uint16_t photometric, std::uint16_t bits, std::uint16_t samples,
                  std::uint16_t compression = COMPRESSION_NONE)
{
    TiffPagePicture drawing;
    drawing.photometric = photometric;
    drawing.bits = bits;
    drawing.samples = samples;
    drawing.compression = compression;
    return drawing;
}

// The table gives each form its basic fields and pixel values, and the lines after it add the
// special ones by name. Each call builds a new list, so a test may change its copies freely.
std::vector<FormCase> FormCases()
{
    // The blanks hold values one step from black, or with one byte of zero. At 16 bits, 255 is
    // 0x00FF and 256 is 0x0100, so a reader that looked at one byte of the sample would take one
    // of them for black.
    std::vector<FormCase> cases = {
        {"fax G4, a 1 bit is black", FormPicture(PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX4),
         {1}, {{0}}},
        {"fax G3, a 1 bit is black", FormPicture(PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX3),
         {1}, {{0}}},
        {"bilevel, a 0 bit is black", FormPicture(PHOTOMETRIC_MINISBLACK, 1, 1), {0}, {{1}}},
        {"bilevel PackBits", FormPicture(PHOTOMETRIC_MINISBLACK, 1, 1, COMPRESSION_PACKBITS), {0}, {{1}}},
        {"grey 2", FormPicture(PHOTOMETRIC_MINISBLACK, 2, 1), {0}, {{3}, {1}, {2}}},
        {"grey 4, white is 0", FormPicture(PHOTOMETRIC_MINISWHITE, 4, 1), {15}, {{0}, {14}, {1}}},
        {"grey 8 LZW", FormPicture(PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_LZW), {0},
         {{255}, {1}, {128}}},
        {"grey 8, white is 0", FormPicture(PHOTOMETRIC_MINISWHITE, 8, 1), {255}, {{0}, {254}, {1}}},
        {"grey 16 Deflate", FormPicture(PHOTOMETRIC_MINISBLACK, 16, 1, COMPRESSION_ADOBE_DEFLATE), {0},
         {{65535}, {1}, {255}, {256}}},
        {"grey and alpha", FormPicture(PHOTOMETRIC_MINISBLACK, 8, 2), {0, 255},
         {{255, 0}, {1, 255}, {0, 0}, {0, 254}}},
        {"palette 1, black at 1", FormPicture(PHOTOMETRIC_PALETTE, 1, 1), {1}, {{0}}},
        {"palette 8, two black entries", FormPicture(PHOTOMETRIC_PALETTE, 8, 1), {0},
         {{1}, {2}, {3}, {4}}},
        {"RGB 8", FormPicture(PHOTOMETRIC_RGB, 8, 3), {0, 0, 0},
         {{255, 255, 255}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
        {"RGBA 8, black when opaque", FormPicture(PHOTOMETRIC_RGB, 8, 4), {0, 0, 0, 255},
         {{255, 255, 255, 0}, {0, 0, 1, 255}, {0, 0, 0, 0}, {0, 0, 0, 254}}},
        {"RGB 16", FormPicture(PHOTOMETRIC_RGB, 16, 3), {0, 0, 0},
         {{0, 0, 1}, {255, 0, 0}, {65535, 65535, 65535}}},
        {"grey 8 in strips of 3 rows", FormPicture(PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_LZW), {0},
         {{255}, {1}}},
        {"bilevel tiled", FormPicture(PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX4), {1}, {{0}}},
        {"RGB tiled", FormPicture(PHOTOMETRIC_RGB, 8, 3, COMPRESSION_LZW), {0, 0, 0},
         {{255, 255, 255}, {0, 0, 1}}},
        // Alpha: black only when opaque; an extra sample that is not alpha
        // plays no part.
        {"RGBA 8 premultiplied", FormPicture(PHOTOMETRIC_RGB, 8, 4), {0, 0, 0, 255},
         {{0, 0, 0, 0}, {0, 0, 0, 254}, {255, 255, 255, 255}, {0, 0, 0, 1}}},
        {"RGB 8 and an extra sample", FormPicture(PHOTOMETRIC_RGB, 8, 4), {0, 0, 0, 0},
         {{255, 255, 255, 0}, {0, 0, 1, 0}, {0, 1, 0, 255}}},
        {"grey 16 and alpha", FormPicture(PHOTOMETRIC_MINISBLACK, 16, 2, COMPRESSION_LZW), {0, 65535},
         {{0, 0}, {0, 65534}, {65535, 65535}, {1, 65535}}},
        // Separate colour planes, strips (one decoder each) and tiles.
        {"RGB 8 in planes", FormPicture(PHOTOMETRIC_RGB, 8, 3, COMPRESSION_ADOBE_DEFLATE), {0, 0, 0},
         {{255, 255, 255}, {0, 0, 1}, {1, 0, 0}}},
        {"RGBA 16 in tiled planes", FormPicture(PHOTOMETRIC_RGB, 16, 4, COMPRESSION_LZW),
         {0, 0, 0, 65535},
         {{0, 0, 0, 0}, {0, 0, 0, 65534}, {65535, 65535, 65535, 65535}, {0, 0, 1, 65535}}},
        {"grey and alpha in planes", FormPicture(PHOTOMETRIC_MINISBLACK, 8, 2), {0, 255},
         {{0, 0}, {0, 254}, {255, 255}, {1, 255}}},
        {"grey 2 and alpha in planes", FormPicture(PHOTOMETRIC_MINISBLACK, 2, 2, COMPRESSION_PACKBITS),
         {0, 3}, {{0, 0}, {0, 2}, {3, 3}, {1, 3}}},
        // Palette with alpha, side by side and in planes.
        {"palette 4 and alpha", FormPicture(PHOTOMETRIC_PALETTE, 4, 2), {0, 15},
         {{0, 0}, {0, 14}, {1, 15}, {2, 15}}},
        {"palette 8 and alpha in planes", FormPicture(PHOTOMETRIC_PALETTE, 8, 2, COMPRESSION_LZW),
         {0, 255}, {{0, 0}, {1, 255}, {0, 128}}},
        // RGB of 1 bit a sample.
        {"RGB 1", FormPicture(PHOTOMETRIC_RGB, 1, 3), {0, 0, 0}, {{1, 1, 1}, {0, 0, 1}, {1, 0, 0}}},
        {"RGB 1 in tiled planes", FormPicture(PHOTOMETRIC_RGB, 1, 3, COMPRESSION_PACKBITS), {0, 0, 0},
         {{1, 1, 1}, {0, 1, 0}}},
    };
    // Finds a case to complete. An unknown name throws, so renaming a row without its settings
    // below fails the test instead of quietly dropping them. The references it returns hold only
    // while cases does not grow.
    auto named = [&cases](const std::string& name) -> TiffPagePicture& {
        for (FormCase& c : cases)
            if (c.name == name)
                return c.drawing;
        throw std::logic_error(name);
    };
    // Black at index 1 only; index 0 is white.
    named("palette 1, black at 1").colourMap = Map({{65535, 65535, 65535}, {0, 0, 0}}, 2);
    // Entries 0 and 200 black; 1 a 16-bit near-black, 2 an 8-bit style near-black.
    TiffPagePicture& palette = named("palette 8, two black entries");
    palette.colourMap = Map({{0, 0, 0}, {0, 0, 256}, {1, 1, 1}, {65535, 0, 0}}, 256);
    // The red, green and blue of entry 200: 200, 256 + 200 and 512 + 200.
    palette.colourMap[200] = palette.colourMap[456] = palette.colourMap[712] = 0;
    // Declares the last sample to be an extra one. Where no kind is set below, the default of
    // TiffPagePicture applies.
    named("grey and alpha").extraSamples = 1;
    named("RGBA 8, black when opaque").extraSamples = 1;
    named("RGBA 8 premultiplied").extraSamples = 1;
    // With premultiplied alpha a clear pixel has colour 0 as well, so {0, 0, 0, 0} and {0, 0, 0,
    // 1} look black by colour alone and only the alpha tells them from ink.
    named("RGBA 8 premultiplied").extraKind = EXTRASAMPLE_ASSOCALPHA;
    named("RGB 8 and an extra sample").extraSamples = 1;
    // The black pixels of this case have 0 in the fourth sample. If it were taken for alpha they
    // would all be clear and the count would be 0.
    named("RGB 8 and an extra sample").extraKind = EXTRASAMPLE_UNSPECIFIED;
    named("grey 16 and alpha").extraSamples = 1;
    // In these files each sample has strips or tiles of its own, so the reader must bring the
    // planes together before it can judge a pixel.
    for (const char* name : {"RGB 8 in planes", "RGBA 16 in tiled planes",
                             "grey and alpha in planes", "grey 2 and alpha in planes",
                             "palette 8 and alpha in planes", "RGB 1 in tiled planes"})
        named(name).planar = PLANARCONFIG_SEPARATE;
    for (const char* name : {"RGBA 16 in tiled planes", "grey and alpha in planes",
                             "grey 2 and alpha in planes", "palette 4 and alpha",
                             "palette 8 and alpha in planes"})
        named(name).extraSamples = 1;
    // Tile sides must be multiples of 16. A page of 37 x 23 takes 3 x 2 tiles, with 5 columns used
    // in the last across and 7 rows in the last down; the 1 x 1 page fills a corner of one tile.
    named("RGBA 16 in tiled planes").tileSize = 16;
    named("RGB 1 in tiled planes").tileSize = 16;
    // 23 rows make 12 strips in each plane, the last with a single row.
    named("grey 2 and alpha in planes").rowsPerStrip = 2;
    // A sample of 4 bits needs a map of 16 entries. Index 2 is a near-black by one step of blue.
    named("palette 4 and alpha").colourMap =
        Map({{0, 0, 0}, {65535, 65535, 65535}, {0, 0, 1}}, 16);
    named("palette 8 and alpha in planes").colourMap =
        Map({{0, 0, 0}, {65535, 65535, 65535}}, 256);
    // 23 rows make 8 strips, the last with 2 rows, so a short strip is read too.
    named("grey 8 in strips of 3 rows").rowsPerStrip = 3;
    named("bilevel tiled").tileSize = 16;
    named("RGB tiled").tileSize = 16;
    return cases;
}

TEST(TiffReader, EveryFormCountsExactlyThePixelsItShowsBlack)
{
    TempDir dir;
    // None of the widths fills whole bytes at 1 bit a pixel: 37 pixels take 5 bytes with 3 bits
    // over, 70 take 9 with 2 over. Those spare bits must not be counted.
    for (const auto& [width, height] : {std::pair{37, 23}, std::pair{1, 1}, std::pair{70, 5}}) {
        const Mask mask = PatternMask(width, height);
        // A copy, because size and values are filled in anew for each page size.
        for (FormCase form : FormCases()) {
            SCOPED_TRACE(std::string(form.name) + " " + std::to_string(width));
            form.drawing.width = static_cast<std::uint32_t>(width);
            form.drawing.height = static_cast<std::uint32_t>(height);
            form.drawing.values = Values(mask, form.drawing.samples, form.black, form.blanks);
            const std::string path = dir.Path("page.tif");
            WriteTiff(path, {form.drawing});
            // The source lives to the end of this round, past the last read through file, and is
            // gone before the next round writes page.tif again.
            const auto opened = FileSource::Open(path);
            const ByteSource& file = *opened;
            const tiff::TiffLayout layout = tiff::ReadTiffLayout(file);
            // Fatal, because the lines below use pages[0].
            ASSERT_EQ(layout.pages.size(), 1u);
            EXPECT_EQ(layout.pages[0].width, width);
            EXPECT_EQ(layout.pages[0].height, height);
            const PageRead read = ReadPage(file, layout.pages[0]);
            EXPECT_EQ(read.counted, static_cast<std::uint64_t>(CountMask(mask)));
            // The count alone would also agree if the right number of pixels stood in the wrong
            // places.
            EXPECT_TRUE(read.shown.black == mask.black);
        }
    }
}

TEST(TiffReader, PaletteBlackIsDecidedByTheEntryNotTheIndex)
{
    TempDir dir;
    // Entries 0 and 200 are black: the same mask written through either index.
    const Mask mask = PatternMask(21, 4);
    // Index 200 must count just as index 0 does, so neither a test for index 0 nor a search for
    // the first black entry is enough.
    for (const std::uint32_t blackIndex : {0u, 200u}) {
        FormCase form;
        for (const FormCase& c : FormCases())
            if (c.name == std::string("palette 8, two black entries"))
                form = c;
        form.drawing.width = 21;
        form.drawing.height = 4;
        // The blanks are indices 1 to 4: two near-blacks, a pure red, and entry 4, which Map left
        // white.
        form.drawing.values = Values(mask, 1, {blackIndex}, form.blanks);
        const std::string path = dir.Path("palette.tif");
        WriteTiff(path, {form.drawing});
        const auto opened = FileSource::Open(path);
        const ByteSource& file = *opened;
        const tiff::TiffLayout layout = tiff::ReadTiffLayout(file);
        EXPECT_EQ(ReadPage(file, layout.pages[0]).counted,
                  static_cast<std::uint64_t>(CountMask(mask)));
    }
}

// Four directories go in and three pages must come out: the reduced image is a thumbnail, while
// the one marked as a page of a document counts like a plain one.
TEST(TiffReader, PagesAreTheFullSizeDirectoriesInOrder)
{
    TempDir dir;
    std::vector<TiffPagePicture> pages;
    std::vector<Mask> masks;
    for (const auto& [width, height, subfile] :
         {std::tuple{30, 7, 0}, std::tuple{15, 3, FILETYPE_REDUCEDIMAGE}, std::tuple{9, 40, 0},
          std::tuple{4, 4, FILETYPE_PAGE}}) {
        TiffPagePicture drawing = FormPicture(PHOTOMETRIC_MINISWHITE, 1, 1, COMPRESSION_CCITTFAX4);
        drawing.width = static_cast<std::uint32_t>(width);
        drawing.height = static_cast<std::uint32_t>(height);
        drawing.subfileType = static_cast<std::uint32_t>(subfile);
        const Mask mask = PatternMask(width, height);
        drawing.values = Values(mask, 1, {1}, {{0}});
        pages.push_back(drawing);
        // The subfile type is a set of bits, so the thumbnail bit is tested by itself. Only masks
        // of real pages are kept, which makes masks[i] the picture expected of layout.pages[i].
        if ((subfile & FILETYPE_REDUCEDIMAGE) == 0)
            masks.push_back(mask);
    }
    const std::string path = dir.Path("document.tif");
    WriteTiff(path, pages);
    const auto opened = FileSource::Open(path);
    const ByteSource& file = *opened;
    const tiff::TiffLayout layout = tiff::ReadTiffLayout(file);
    // Fatal, because the loop indexes the pages by the number of masks.
    ASSERT_EQ(layout.pages.size(), masks.size());
    for (std::size_t i = 0; i < masks.size(); ++i) {
        EXPECT_EQ(layout.pages[i].width, masks[i].width);
        EXPECT_EQ(layout.pages[i].height, masks[i].height);
        // The second page is the third directory, 9 x 40, so reading it must not fall on the
        // thumbnail that lies between.
        const PageRead read = ReadPage(file, layout.pages[i]);
        EXPECT_EQ(read.counted, static_cast<std::uint64_t>(CountMask(masks[i])));
        EXPECT_TRUE(read.shown.black == masks[i].black);
    }
}

TEST(TiffReader, ProgressCountsRowsUpToTheWholePage)
{
    TempDir dir;
    TiffPagePicture drawing = FormPicture(PHOTOMETRIC_MINISBLACK, 8, 1, COMPRESSION_LZW);
    drawing.width = 3;
    drawing.height = 1000;
    // 1000 rows make 143 strips, the last with 6 rows, so the end of the page does not fall on a
    // full strip.
    drawing.rowsPerStrip = 7;
    // Black in all of its 3 x 1000 pixels, which gives the count of 3000 expected below.
    drawing.values.assign(3000, 0);
    const std::string path = dir.Path("tall.tif");
    WriteTiff(path, {drawing});
    const auto opened = FileSource::Open(path);
    const ByteSource& file = *opened;
    const tiff::TiffLayout layout = tiff::ReadTiffLayout(file);
    std::vector<std::uint64_t> done;
    EXPECT_EQ(tiff::CountBlackInPage(file, layout.pages[0],
                                     [&](std::uint64_t d, std::uint64_t total) {
                                         // Progress is in rows, not pixels: the total is 1000
                                         // although 3000 pixels are counted.
                                         EXPECT_EQ(total, 1000u);
                                         done.push_back(d);
                                     }),
              3000u);
    ASSERT_FALSE(done.empty());
    // How often progress is reported is left open. It may repeat a number but never go back, and
    // the last report must be the whole height.
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_EQ(done.back(), 1000u);
}

TEST(TiffReader, FormsThatCannotBeMeasuredSaySo)
{
    struct Case {
        const char* name;
        TiffPagePicture drawing;
        const char* message;
    };
    // Grey of 16 bits is a form that can be read, so the sample format alone must cause this
    // refusal.
    TiffPagePicture floating = FormPicture(PHOTOMETRIC_MINISBLACK, 16, 1);
    floating.sampleFormat = SAMPLEFORMAT_IEEEFP;
    // YCbCr is refused here because it is stored without JPEG; the JPEG form is accepted in the
    // next test.
    const Case cases[] = {
        {"CMYK", FormPicture(PHOTOMETRIC_SEPARATED, 8, 4),
         "TIFF pages in CMYK colours cannot be measured"},
        {"YCbCr", FormPicture(PHOTOMETRIC_YCBCR, 8, 3), "TIFF pages in YCbCr colours cannot be measured"},
        {"Lab", FormPicture(PHOTOMETRIC_CIELAB, 8, 3), "TIFF pages in Lab colours cannot be measured"},
        {"floating point", floating,
         "TIFF pages of signed or floating-point samples cannot be measured"},
        {"12-bit grey", FormPicture(PHOTOMETRIC_MINISBLACK, 12, 1),
         "TIFF pages of 12-bit grey cannot be measured"},
    };
    TempDir dir;
    // A copy, since the drawing gets its size and values here.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        c.drawing.width = 4;
        c.drawing.height = 2;
        // 4 x 2 pixels, so 8 values for each sample; CMYK gets 32.
        c.drawing.values.assign(8u * c.drawing.samples, 0);
        const std::string path = dir.Path("odd.tif");
        WriteTiff(path, {c.drawing});
        const auto opened = FileSource::Open(path);
        const ByteSource& file = *opened;
        // The refusal must come while the layout is read, before any page is handed out for
        // counting.
        EXPECT_EQ(MessageOf([&] { tiff::ReadTiffLayout(file); }), c.message);
    }
}

// The usual colour scan in JPEG: libtiff turns YCbCr into RGB, and the count
// sees what libtiff's own RGBA reader shows.
TEST(TiffReader, YCbCrInJpegCountsTheRgbLibtiffMakesOfIt)
{
    TempDir dir;
    TiffPagePicture drawing = FormPicture(PHOTOMETRIC_YCBCR, 8, 3, COMPRESSION_JPEG);
    drawing.width = 64;
    drawing.height = 48;
    // Black blocks of 16 x 16 (whole JPEG blocks, exact at quality 100),
    // near-black and white elsewhere.
    std::size_t blackBlocks = 0;
    for (std::uint32_t y = 0; y < drawing.height; ++y)
        for (std::uint32_t x = 0; x < drawing.width; ++x) {
            // Blocks are numbered along rows of 4: the pixel at x 20, y 35 is in block 2 * 4 + 1 =
            // 9, and 9 % 3 is 0, so it is black.
            const std::uint32_t block = y / 16 * 4 + x / 16;
            const std::uint32_t value = block % 3 == 0 ? 0 : block % 3 == 1 ? 40 : 255;
            drawing.values.insert(drawing.values.end(), 3, value);
        }
    // Blocks 0, 3, 6 and 9 are black, which makes 4 * 256 = 1024 pixels.
    for (std::uint32_t block = 0; block < 12; ++block)
        blackBlocks += block % 3 == 0;
    const std::string path = dir.Path("jpeg.tif");
    WriteTiff(path, {drawing});
    const auto opened = FileSource::Open(path);
    const ByteSource& file = *opened;
    const tiff::TiffLayout layout = tiff::ReadTiffLayout(file);
    const PageRead read = ReadPage(file, layout.pages[0]);
    EXPECT_EQ(read.counted, blackBlocks * 256);
    EXPECT_EQ(static_cast<std::uint64_t>(CountMask(read.shown)), read.counted);

    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    std::vector<std::uint32_t> rgba(std::size_t{drawing.width} * drawing.height);
    // The raster starts at the bottom row, unlike the rows of DecodePageRows. That does not matter
    // here, as only the number of black pixels is compared.
    ASSERT_EQ(TIFFReadRGBAImage(tiff, drawing.width, drawing.height, rgba.data(), 0), 1);
    TIFFClose(tiff);
    // The top byte of each value is alpha, and an opaque black is 0xFF000000, so the mask drops it
    // before the comparison with 0.
    const auto black = static_cast<std::uint64_t>(std::count_if(
        rgba.begin(), rgba.end(), [](std::uint32_t p) { return (p & 0xFFFFFF) == 0; }));
    EXPECT_EQ(read.counted, black);
}

// Codes of libtiff's LZW before its 5.0 release (the bits of each code from
// the lowest up): libtiff decodes them and warns "Old-style LZW codes,
// convert file", no damage. Each byte is a code of its own here.
std::string OldStyleLzw(const std::string& bytes)
{
    // Packed from the lowest bit up, code 256 makes the strip begin with the bytes 0x00 and 0x01,
    // by which libtiff knows the old style.
    std::vector<std::uint32_t> codes = {256}; // clear
    // The cast keeps 0x80 at 128 where char is signed; without it the code would be a huge number
    // with wrong low bits.
    for (const char c : bytes)
        codes.push_back(static_cast<unsigned char>(c));
    codes.push_back(257); // end of information
    // Nine bits a code, rounded up to whole bytes: 128 bytes of pixels give 130 codes, 1170 bits,
    // 147 bytes. Codes stay 9 bits wide only while the decoder's table is small, so a much longer
    // input would need wider codes, which are not written here.
    std::string packed((codes.size() * 9 + 7) / 8, '\0');
    // Bit b of code i goes to bit i * 9 + b of the stream, so the lowest bit of code 1 is bit 1 of
    // byte 1.
    for (std::size_t i = 0; i < codes.size(); ++i)
        for (std::size_t b = 0; b < 9; ++b)
            if ((codes[i] >> b) & 1)
                packed[(i * 9 + b) / 8] = static_cast<char>(packed[(i * 9 + b) / 8] | 1 << ((i * 9 + b) % 8));
    return packed;
}

TEST(TiffReader, OldStyleLzwCodesAreMeasured)
{
    const Mask mask = PatternMask(16, 8);
    // One byte a pixel, 0 for black and 0x80 for a middle grey.
    std::string rows;
    for (const bool black : mask.black)
        rows += black ? '\0' : '\x80';
    const std::string strip = OldStyleLzw(rows);
    // The strip's place is stated twice, in tag 273 and beside its bytes, and the two must agree.
    // 200 lies beyond the directory, which starts at 8 and ends at 122 with its 9 entries of 12
    // bytes.
    const std::string bytes = RawTiff(
        8, {{8,
             {{256, 4, 16}, {257, 4, 8}, {258, 3, 8}, {259, 3, COMPRESSION_LZW}, {262, 3, 1},
              {273, 4, 200}, {277, 3, 1}, {278, 4, 8},
              {279, 4, static_cast<std::uint32_t>(strip.size())}}}},
        {{200, strip}});
    TempDir dir;
    const auto opened = FileSource::Open(dir.Write("old.tif", bytes));
    const ByteSource& file = *opened;
    const tiff::TiffLayout layout = tiff::ReadTiffLayout(file);
    // The warning about old codes must not end either reading as if the file were damaged.
    const PageRead read = ReadPage(file, layout.pages[0]);
    EXPECT_EQ(read.counted, static_cast<std::uint64_t>(CountMask(mask)));
    EXPECT_TRUE(read.shown.black == mask.black);
}

} // namespace
