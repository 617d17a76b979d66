// The JPEG reader: every form libjpeg-turbo writes, against the picture it was
// written from; the files real writers made (the compatibility table); the
// layout (density, orientation); the forms refused; progress and stopping;
// the viewer's windows of rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

#include "measure/errors/error.h"
#include "measure/formats/jpeg/jpeg_reader.h"
#include "measure/io/byte_source.h"
#include "testing/csv_table.h"
#include "testing/handwritten_page.h"
#include "testing/jpeg_test_files.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;
using jpeg::JpegLayout;
using jpeg::JpegOutput;
using Unit = jpeg::PixelDensity::Unit;

// Every row of one output, as stored, and the count of the RGB pass.
struct Decoded {
    JpegLayout layout;
    std::uint64_t counted = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel
    std::vector<std::uint8_t> grey; // 1 byte a pixel
};

// Runs one whole pass without a progress callback and joins the rows into one tightly packed
// buffer, so that row y starts at y * rowBytes. A picture 61 pixels wide gives 183 bytes a row in
// RGB and 61 in grey. The checks inside make each caller also a test of the order, number and size
// of the rows.
std::vector<std::uint8_t> AllRows(const ByteSource& file, const JpegLayout& layout,
                                  JpegOutput output)
{
    const std::size_t samples = output == JpegOutput::Rgb ? 3 : 1;
    const std::size_t rowBytes = static_cast<std::size_t>(layout.width) * samples;
    std::vector<std::uint8_t> rows;
    std::int32_t next = 0;
    jpeg::ReadJpegRows(file, layout, output, {},
                       [&](std::int32_t y, const PackedForm& form, const std::uint8_t* row, std::uint32_t) {
                           // The rows must come from the top down, starting at 0, with none
                           // skipped or repeated.
                           EXPECT_EQ(y, next++);
                           EXPECT_EQ(form.RowBytes(static_cast<std::uint64_t>(layout.width)),
                                     rowBytes);
                           rows.insert(rows.end(), row, row + rowBytes);
                       });
    // The check of the order cannot see a pass that ends too soon; this one does.
    EXPECT_EQ(next, layout.height);
    return rows;
}

// The layout is read first because the count and both row passes take it. The one source then
// serves three passes in turn, so a pass that left something behind in it would show in the next.
Decoded Decode(const std::string& bytes)
{
    const MemorySource file(bytes);
    Decoded decoded;
    decoded.layout = jpeg::ReadJpegLayout(file);
    decoded.counted = jpeg::CountBlackInJpeg(file, decoded.layout, {});
    decoded.rgb = AllRows(file, decoded.layout, JpegOutput::Rgb);
    decoded.grey = AllRows(file, decoded.layout, JpegOutput::Grey);
    return decoded;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string here, so the failure shows only when those bytes are read as a JPEG.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A mask of whole 16 x 16 squares, black or white: uniform blocks that every
// sampling codes exactly at quality 100, so that the decoding is known.
Mask SquaresMask(std::int32_t width, std::int32_t height)
{
    // The side of 16 is a multiple of the 8 x 8 coding block, so no luma block mixes black and
    // white, and as both have neutral chroma, subsampling has nothing to blend. The squares at the
    // right and bottom edges may be cut: 61 x 45 gives 4 x 3 squares, the last column and row 13
    // pixels deep. The first square is black whatever the hash says, so even the 1 x 1 mask has a
    // pixel to count.
    Mask mask = Mask::Blank(width, height);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            mask.black[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)
                       + static_cast<std::size_t>(x)] =
                PlaceHash(static_cast<std::uint32_t>(x / 16), static_cast<std::uint32_t>(y / 16), 5)
                    % 3 == 0
                || (x < 16 && y < 16);
    return mask;
}

// Turns a mask into the samples to be written, row by row: one a pixel for grey, otherwise three
// equal ones, 0 for black and 255 for white. Sampling, quality and scans stay at the defaults of
// JpegPicture; FormBytes sets them where a test needs a certain form.
JpegPicture SpecOf(const Mask& mask, jpeg::JpegColours colours)
{
    JpegPicture drawing;
    drawing.width = static_cast<std::uint32_t>(mask.width);
    drawing.height = static_cast<std::uint32_t>(mask.height);
    drawing.space = colours == jpeg::JpegColours::Grey ? JpegSpace::Grey
        : colours == jpeg::JpegColours::Rgb          ? JpegSpace::Rgb
                                                     : JpegSpace::YCbCr;
    const std::size_t samples = colours == jpeg::JpegColours::Grey ? 1 : 3;
    for (const bool black : mask.black)
        drawing.values.insert(drawing.values.end(), samples, black ? 0 : 255);
    return drawing;
}

// One way of writing the same picture. The defaults describe a plain file without subsampling, so
// that an entry of the table names only what differs from it.
struct FormCase {
    const char* name;
    jpeg::JpegColours colours;
    // The horizontal and vertical sampling factors, handed on as hSample and vSample: 2 and 2 for
    // 4:2:0, 4 and 1 for 4:1:1.
    int h = 1;
    int v = 1;
    bool progressive = false;
    bool arithmetic = false;
    bool separateScans = false;
    int restartRows = 0;
};

// Some tests pick forms by their index: 1 is 4:2:0, 8 progressive 4:2:0, 10 arithmetic progressive
// 4:2:0 and 11 a scan a component. A new form belongs at the end, or those tests silently change
// their subject.
const FormCase kForms[] = {
    {"grey", jpeg::JpegColours::Grey},
    {"4:2:0", jpeg::JpegColours::YCbCr, 2, 2},
    {"4:2:2", jpeg::JpegColours::YCbCr, 2, 1},
    {"4:4:0", jpeg::JpegColours::YCbCr, 1, 2},
    {"4:4:4", jpeg::JpegColours::YCbCr, 1, 1},
    {"4:1:1", jpeg::JpegColours::YCbCr, 4, 1},
    {"RGB", jpeg::JpegColours::Rgb},
    {"progressive grey", jpeg::JpegColours::Grey, 1, 1, true},
    {"progressive 4:2:0", jpeg::JpegColours::YCbCr, 2, 2, true},
    {"arithmetic 4:2:2", jpeg::JpegColours::YCbCr, 2, 1, false, true},
    {"arithmetic progressive 4:2:0", jpeg::JpegColours::YCbCr, 2, 2, true, true},
    {"a scan a component", jpeg::JpegColours::YCbCr, 2, 2, false, false, true},
    {"restart markers", jpeg::JpegColours::YCbCr, 2, 2, false, false, false, 1},
};

// The default quality of 100 is for tests that compare every pixel with the mask. A test that only
// counts, or that compares two decodings of the same bytes, can pass a lower one.
std::string FormBytes(const FormCase& form, const Mask& mask, int quality = 100)
{
    JpegPicture drawing = SpecOf(mask, form.colours);
    drawing.hSample = form.h;
    drawing.vSample = form.v;
    drawing.quality = quality;
    drawing.progressive = form.progressive;
    drawing.arithmetic = form.arithmetic;
    drawing.separateScans = form.separateScans;
    drawing.restartRows = form.restartRows;
    return JpegBytes(drawing);
}

TEST(JpegReader, EveryFormDecodesItsSquaresExactly)
{
    // The sizes aim at the edges of the coding blocks: a single pixel, pictures less than one
    // block high (70 x 5) or wide (3 x 40), one pixel past a multiple of 16 both ways (33 x 17),
    // and a general size that is no multiple of 8 (61 x 45).
    for (const auto& [width, height] : {std::pair{61, 45}, std::pair{1, 1}, std::pair{70, 5},
                                        std::pair{3, 40}, std::pair{33, 17}}) {
        const Mask mask = SquaresMask(width, height);
        for (const FormCase& form : kForms) {
            SCOPED_TRACE(std::string(form.name) + " " + std::to_string(width) + " x "
                         + std::to_string(height));
            const Decoded decoded = Decode(FormBytes(form, mask));
            const JpegLayout& layout = decoded.layout;
            EXPECT_EQ(layout.width, width);
            EXPECT_EQ(layout.height, height);
            EXPECT_EQ(layout.colours, form.colours);
            EXPECT_EQ(layout.components, form.colours == jpeg::JpegColours::Grey ? 1 : 3);
            EXPECT_EQ(layout.progressive, form.progressive);
            EXPECT_EQ(layout.arithmetic, form.arithmetic);
            // A progressive file counts as multi-scan even in grey, where there is only one
            // component; a sequential one does only when its components have scans of their own.
            EXPECT_EQ(layout.multiScan, form.progressive || form.separateScans);
            EXPECT_EQ(decoded.counted, static_cast<std::uint64_t>(CountMask(mask)));
            std::vector<std::uint8_t> rgb;
            std::vector<std::uint8_t> grey;
            for (const bool black : mask.black) {
                rgb.insert(rgb.end(), 3, black ? 0 : 255);
                grey.push_back(black ? 0 : 255);
            }
            // The vectors are compared inside EXPECT_TRUE, so a mismatch is reported as one line
            // and not as a dump of the pixels.
            EXPECT_TRUE(decoded.rgb == rgb);
            EXPECT_TRUE(decoded.grey == grey);
        }
    }
}

// Only (0, 0, 0) counts; the grey output is the library's luma, in which the
// near-black (0, 0, 1) is 0 too. An RGB file keeps its samples exactly.
TEST(JpegReader, OnlyPureBlackCountsWhileTheGreyOutputIsTheLuma)
{
    // Each colour gets a column 8 pixels wide in a picture 8 high, so it fills one coding block
    // alone and no neighbour can disturb its values. The picture is 48 x 8.
    const std::array<std::array<std::uint8_t, 3>, 6> colours = {
        {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 1, 1}, {200, 100, 50}, {255, 255, 255}}};
    JpegPicture drawing;
    drawing.width = 8 * colours.size();
    drawing.height = 8;
    drawing.space = JpegSpace::Rgb;
    for (std::uint32_t y = 0; y < drawing.height; ++y)
        for (std::uint32_t x = 0; x < drawing.width; ++x)
            drawing.values.insert(drawing.values.end(), colours[x / 8].begin(), colours[x / 8].end());
    const Decoded decoded = Decode(JpegBytes(drawing));
    EXPECT_EQ(decoded.layout.colours, jpeg::JpegColours::Rgb);
    EXPECT_TRUE(decoded.rgb == drawing.values);
    // One block of 8 x 8 pixels is pure black; the near-black blocks beside it must add nothing.
    EXPECT_EQ(decoded.counted, 64u);
    for (std::size_t x = 0; x < drawing.width; ++x) {
        const auto& [r, g, b] = colours[x / 8];
        // Luma in 16-bit fixed point: the weights add up to 65536, and 32768 rounds to the nearest
        // value. (1, 0, 0) gives 52363 >> 16 = 0, (1, 1, 1) gives 98304 >> 16 = 1 and (200, 100,
        // 50) gives 8172318 >> 16 = 124. The loop looks at the first row only.
        EXPECT_EQ(decoded.grey[x], (19595 * r + 38470 * g + 7471 * b + 32768) >> 16) << x;
    }
    // Three of the six colours have luma 0, which makes 192 zero pixels against the 64 counted.
    // Counting black on the grey output would therefore give too many.
    EXPECT_EQ(std::count(decoded.grey.begin(), decoded.grey.end(), 0), 8 * 8 * 3);
}

// The compatibility table: files from cjpeg, ImageMagick, Pillow, OpenCV and
// Qt, with what Pillow and OpenCV (with ImageMagick for the header) agreed on
// when they were made: the form, the density and orientation, the pure-black
// pixels of the RGB decoding and the histogram of the grey one; the files
// refused, with their message.
TEST(JpegReader, FilesFromOtherWritersReadAsTheirReadersAgreed)
{
    const std::string folder = std::string(TAVO_TEST_DATA) + "/jpeg-writers/";
    int files = 0;
    int refusals = 0;
    for (const CsvRow& row : ReadTable(folder + "counts.csv")) {
        SCOPED_TRACE(row.at("file"));
        // A row with a refusal names the expected message. Only the layout is read for it, since
        // the refusal must come before any pixel is decoded, and its other columns are not looked
        // at.
        if (!row.at("refusal").empty()) {
            const MemorySource file(FileBytes(folder + row.at("file")));
            EXPECT_EQ(MessageOf([&] { jpeg::ReadJpegLayout(file); }), row.at("refusal"));
            ++refusals;
            continue;
        }
        const Decoded decoded = Decode(FileBytes(folder + row.at("file")));
        const JpegLayout& layout = decoded.layout;
        EXPECT_EQ(layout.width, std::stoi(row.at("width")));
        EXPECT_EQ(layout.height, std::stoi(row.at("height")));
        const std::string& space = row.at("colours");
        // A word other than "grey" or "rgb" in the table is taken as YCbCr; in the same way, a
        // density unit other than "inch" or "cm" is taken below as none.
        const jpeg::JpegColours colours = space == "grey" ? jpeg::JpegColours::Grey
            : space == "rgb"                              ? jpeg::JpegColours::Rgb
                                                          : jpeg::JpegColours::YCbCr;
        EXPECT_EQ(layout.colours, colours);
        EXPECT_EQ(layout.progressive, row.at("progressive") == "1");
        EXPECT_EQ(layout.arithmetic, row.at("arithmetic") == "1");
        EXPECT_EQ(layout.orientation, std::stoi(row.at("orientation")));
        EXPECT_DOUBLE_EQ(layout.density.x, std::stod(row.at("density_x")));
        EXPECT_DOUBLE_EQ(layout.density.y, std::stod(row.at("density_y")));
        const Unit unit = row.at("density_unit") == "inch" ? Unit::PerInch
            : row.at("density_unit") == "cm"               ? Unit::PerCentimetre
                                                           : Unit::None;
        EXPECT_EQ(layout.density.unit, unit);
        EXPECT_EQ(decoded.counted, std::stoull(row.at("written")));
        std::uint64_t zeros = 0;
        // Counts the black pixels a second time from the rows handed out: the OR of three samples
        // is 0 only when all three are. This ties the counting pass to the RGB rows as well as to
        // the table.
        for (std::size_t i = 0; i < decoded.rgb.size(); i += 3)
            zeros += (decoded.rgb[i] | decoded.rgb[i + 1] | decoded.rgb[i + 2]) == 0;
        EXPECT_EQ(zeros, decoded.counted);
        std::array<std::uint64_t, 256> histogram{};
        for (const std::uint8_t luma : decoded.grey)
            ++histogram[luma];
        // The column holds 256 counts separated by blanks, from bin 0 up. If the list is too
        // short, the reading fails and the bins left over are expected to be 0.
        std::stringstream expected(row.at("grey_histogram"));
        for (int bin = 0; bin < 256; ++bin) {
            std::uint64_t count = 0;
            expected >> count;
            EXPECT_EQ(histogram[static_cast<std::size_t>(bin)], count) << "bin " << bin;
        }
        ++files;
    }
    // Without these lower bounds an empty or shortened table would pass, because the loop would
    // have nothing to check.
    EXPECT_GE(files, 30);
    EXPECT_GE(refusals, 2);
}

TEST(JpegReader, SoundFilesOfAnotherFormAreRefusedByName)
{
    const Mask mask = SquaresMask(20, 20);
    JpegPicture cmyk;
    cmyk.width = 20;
    cmyk.height = 20;
    cmyk.space = JpegSpace::Cmyk;
    // Four samples a pixel, so 1600 for 20 x 20. The YCCK picture is a copy with the same samples
    // and differs only in its colour space.
    cmyk.values.assign(20 * 20 * 4, 0);
    JpegPicture ycck = cmyk;
    ycck.space = JpegSpace::Ycck;
    // The same file with its frame header's precision or process changed.
    const std::string baseline = FormBytes(kForms[1], mask);
    // The offset is that of the frame header's length field, just after the marker. The byte
    // before it is the second of the marker and names the coding process; the two length bytes are
    // followed by the sample precision. That is why the changes below go to frame - 1 and frame +
    // 2.
    const std::size_t frame = JpegFrameHeaderAt(baseline);
    std::string twelveBit = baseline;
    twelveBit[frame + 2] = 12;
    std::string lossless = baseline;
    lossless[frame - 1] = static_cast<char>(0xC3);
    std::string hierarchical = baseline;
    hierarchical[frame - 1] = static_cast<char>(0xC5);

    const std::pair<std::string, std::string> cases[] = {
        {JpegBytes(cmyk), "JPEG pictures in CMYK colours cannot be measured"},
        {JpegBytes(ycck), "JPEG pictures in YCCK colours cannot be measured"},
        {twelveBit, "JPEG pictures of 12-bit samples cannot be measured"},
        {lossless, "JPEG pictures in lossless coding cannot be measured"},
        {hierarchical, "JPEG pictures in hierarchical coding cannot be measured"},
    };
    // Each file must be refused by the reading of the layout itself, before a count or a row pass
    // is tried.
    for (const auto& [bytes, message] : cases) {
        const MemorySource file(bytes);
        EXPECT_EQ(MessageOf([&] { jpeg::ReadJpegLayout(file); }), message);
    }
}

TEST(JpegReader, TheDensityIsJfifsWithAUnitElseExifsElseJfifsRatio)
{
    const Mask mask = SquaresMask(16, 8);
    // EXIF's X and Y resolution (rationals stored after the directory), unit.
    const auto exifResolution = [](std::uint32_t x, std::uint32_t y, std::uint16_t unit) {
        // Where the rationals begin, counted from the start of the TIFF header: 8 bytes of header,
        // 2 for the number of entries, 3 entries of 12 and 4 for the link to the next directory,
        // 50 in all. X lies at 50 and Y, 8 bytes on, at 58.
        const std::uint32_t data = 8 + 2 + 12 * 3 + 4;
        std::string extra;
        // X is stored as a fraction over 2, so 200 becomes 400 / 2 and a reader that ignored the
        // denominator would be caught. Each number is written lowest byte first, to match the
        // little-endian block asked for below.
        for (const std::uint32_t v : {x * 2, 2u, y, 1u})
            for (int i = 0; i < 4; ++i)
                extra += static_cast<char>((v >> (8 * i)) & 0xFF);
        return ExifBlock({{0x011A, 5, 1, data}, {0x011B, 5, 1, data + 8}, {0x0128, 3, 1, unit}},
                         false, extra);
    };
    struct Case {
        const char* name;
        // As the cases show, 1 is per inch, 2 per centimetre and 0 a mere ratio. The EXIF unit has
        // other numbers: 2 per inch and 3 per centimetre.
        int jfifUnit;
        int jfifX;
        int jfifY;
        std::string exif;
        jpeg::PixelDensity expected;
    };
    // The EXIF cases use densities that differ from the JFIF ones, so the result tells which of
    // the two was taken.
    const Case cases[] = {
        {"JFIF per inch", 1, 300, 600, "", {300, 600, Unit::PerInch}},
        {"JFIF per cm", 2, 118, 118, "", {118, 118, Unit::PerCentimetre}},
        {"JFIF ratio only", 0, 1, 2, "", {1, 2, Unit::None}},
        {"JFIF ratio, EXIF per inch", 0, 1, 1, exifResolution(200, 150, 2),
         {200, 150, Unit::PerInch}},
        {"JFIF ratio, EXIF per cm", 0, 1, 1, exifResolution(40, 40, 3),
         {40, 40, Unit::PerCentimetre}},
        {"JFIF per inch before EXIF", 1, 300, 300, exifResolution(72, 72, 2),
         {300, 300, Unit::PerInch}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JpegPicture drawing = SpecOf(mask, jpeg::JpegColours::Grey);
        drawing.densityUnit = c.jfifUnit;
        drawing.xDensity = c.jfifX;
        drawing.yDensity = c.jfifY;
        drawing.exif = c.exif;
        const MemorySource file(JpegBytes(drawing));
        EXPECT_EQ(jpeg::ReadJpegLayout(file).density, c.expected);
    }
}

TEST(JpegReader, TheOrientationComesFromTheFirstExifBlockAndChangesNoPixel)
{
    const Mask mask = SquaresMask(40, 24);
    // The reference has no EXIF block. The orientation is only reported in the layout: the rows
    // still come as they are stored, so all eight turned files must give these same pixels and the
    // same count.
    const Decoded upright = Decode(FormBytes(kForms[1], mask));
    for (const std::uint16_t orientation : {1, 3, 6, 8}) {
        for (const bool bigEndian : {false, true}) {
            JpegPicture drawing = SpecOf(mask, jpeg::JpegColours::YCbCr);
            drawing.exif = ExifBlock({{0x0112, 3, 1, orientation}}, bigEndian);
            const Decoded turned = Decode(JpegBytes(drawing));
            EXPECT_EQ(turned.layout.orientation, orientation);
            EXPECT_EQ(turned.counted, upright.counted);
            EXPECT_TRUE(turned.rgb == upright.rgb);
        }
    }
}

// A small reading of the first image directory: whatever is malformed is
// passed over and tells nothing.
TEST(JpegExif, ReadsOnlyWhatTheBlockHoldsWhole)
{
    using jpeg::ReadExifFacts;
    const auto facts = [](const std::string& block) {
        return ReadExifFacts(std::span(reinterpret_cast<const std::uint8_t*>(block.data()),
                                       block.size()));
    };
    // The bytes changed below lie at fixed places: 6 of EXIF signature, the byte order at 6, the
    // TIFF magic number 42 at 8, the offset of the directory at 10, the number of entries at 14
    // and the first entry at 16.
    const std::string six = ExifBlock({{0x0112, 3, 1, 6}});
    EXPECT_EQ(facts(six).orientation, 6);
    EXPECT_EQ(facts(ExifBlock({{0x0112, 3, 1, 6}}, true)).orientation, 6);
    EXPECT_EQ(facts(ExifBlock({{0x0112, 4, 1, 7}})).orientation, 7); // a LONG
    // Only 1 to 8 are orientations. A value outside them, a type that is no integer or a count of
    // 0 leaves the upright 1.
    EXPECT_EQ(facts(ExifBlock({{0x0112, 3, 1, 0}})).orientation, 1);
    EXPECT_EQ(facts(ExifBlock({{0x0112, 3, 1, 9}})).orientation, 1);
    EXPECT_EQ(facts(ExifBlock({{0x0112, 2, 1, 6}})).orientation, 1); // ASCII
    EXPECT_EQ(facts(ExifBlock({{0x0112, 3, 0, 6}})).orientation, 1);
    // With two orientation entries the first one holds.
    EXPECT_EQ(facts(ExifBlock({{0x0112, 3, 1, 3}, {0x0112, 3, 1, 6}})).orientation, 3);
    EXPECT_EQ(facts(ExifBlock({{0x0100, 3, 1, 6}, {0x0112, 3, 1, 5}})).orientation, 5);
    // Broken headers and directories.
    for (std::size_t cut = 0; cut < six.size() - 4; ++cut)
        EXPECT_EQ(facts(six.substr(0, cut)).orientation, 1) << cut;
    std::string noMagic = six;
    noMagic[8] = 41;
    EXPECT_EQ(facts(noMagic).orientation, 1);
    std::string wrongOrder = six;
    wrongOrder[6] = 'X';
    EXPECT_EQ(facts(wrongOrder).orientation, 1);
    // An offset of 240 points far past the end of this short block, so there is no directory to
    // read.
    std::string farDirectory = six;
    farDirectory[10] = static_cast<char>(0xF0);
    EXPECT_EQ(facts(farDirectory).orientation, 1);
    // The directory now claims 65535 entries. The reader must not trust that number: it takes the
    // entry that is there and stops where the block ends.
    std::string manyEntries = six;
    manyEntries[14] = static_cast<char>(0xFF);
    manyEntries[15] = static_cast<char>(0xFF);
    EXPECT_EQ(facts(manyEntries).orientation, 6); // the entries there are, then the end
    EXPECT_EQ(facts("XMP\0\0\0" + six.substr(6)).orientation, 1);
    // Resolutions: an offset past the block, a zero denominator, a unit of none.
    const std::uint32_t data = 8 + 2 + 12 * 2 + 4;
    // Numerator and denominator are 32-bit numbers, lowest byte first: 2c 01 is 0x012C, which is
    // 300. In these blocks X and Y point to the same rational.
    const std::string rational("\x2c\x01\0\0\x01\0\0\0", 8); // 300 / 1
    const std::string zero("\x2c\x01\0\0\0\0\0\0", 8);
    // Without a unit entry the resolution counts as per inch.
    EXPECT_EQ(facts(ExifBlock({{0x011A, 5, 1, data}, {0x011B, 5, 1, data}}, false, rational))
                  .density,
              (jpeg::PixelDensity{300, 300, Unit::PerInch}));
    // X could be read here, but Y points 4000 bytes too far. The density is taken whole or not at
    // all, so X is dropped too.
    EXPECT_EQ(facts(ExifBlock({{0x011A, 5, 1, data}, {0x011B, 5, 1, data + 4000}}, false,
                              rational))
                  .density,
              jpeg::PixelDensity{});
    EXPECT_EQ(facts(ExifBlock({{0x011A, 5, 1, data}, {0x011B, 5, 1, data}}, false, zero)).density,
              jpeg::PixelDensity{});
    // The third entry moves the rationals 12 bytes on, hence data + 12. Unit 1 means no unit: the
    // numbers are kept, but only as a ratio.
    EXPECT_EQ(facts(ExifBlock({{0x011A, 5, 1, data + 12}, {0x011B, 5, 1, data + 12},
                               {0x0128, 3, 1, 1}},
                              false, rational))
                  .density,
              (jpeg::PixelDensity{300, 300, Unit::None}));
}

TEST(JpegReader, ProgressRunsOnToItsTotalAndAFileOfSeveralScansReportsWhileReadingThem)
{
    const Mask mask = SquaresMask(200, 3000);
    // One file of a single scan and two of several, one progressive and one with a scan for each
    // component.
    for (const FormCase& form : {kForms[1], kForms[8], kForms[11]}) {
        SCOPED_TRACE(form.name);
        const MemorySource file(FormBytes(form, mask, 90));
        const JpegLayout layout = jpeg::ReadJpegLayout(file);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> told;
        std::uint64_t rowsSeenAtFirstReport = 0;
        std::uint64_t rows = 0;
        jpeg::ReadJpegRows(file, layout, JpegOutput::Grey,
                           [&](std::uint64_t done, std::uint64_t total) {
                               // Keeps the number of rows handed out before the first report,
                               // which tells whether the scans were reported while they were being
                               // read.
                               if (told.empty())
                                   rowsSeenAtFirstReport = rows;
                               told.emplace_back(done, total);
                           },
                           [&](std::int32_t, const PackedForm&, const std::uint8_t*, std::uint32_t) { ++rows; });
        // An ASSERT, because told.back() below needs at least one report.
        ASSERT_GE(told.size(), 5u);
        // A file of one scan counts its 3000 rows once. With several scans the reading of the
        // scans takes a first share of 3000 and the rows a second, so the total is 6000.
        const std::uint64_t total = layout.multiScan ? 6000 : 3000;
        for (std::size_t i = 0; i < told.size(); ++i) {
            EXPECT_EQ(told[i].second, total);
            EXPECT_LE(told[i].first, total);
            if (i > 0) {
                EXPECT_GE(told[i].first, told[i - 1].first);
            }
        }
        EXPECT_EQ(told.back().first, total);
        // The scans are read before any row is handed out, and are told.
        if (layout.multiScan) {
            EXPECT_EQ(rowsSeenAtFirstReport, 0u);
            // Reports below 3000 fall within the share of the scans. Several are needed, or a long
            // file would seem to stand still until its first row.
            EXPECT_GE(std::count_if(told.begin(), told.end(),
                                    [](const auto& t) { return t.first < 3000; }),
                      3);
        }
    }
}

TEST(JpegReader, AStopThrownFromTheProgressEndsThePassEvenAmidTheScans)
{
    // The type has no base class, so nothing that catches std::exception can take it for a failure
    // of the file. It must come out of the pass as it was thrown.
    struct Stop {};
    const Mask mask = SquaresMask(200, 3000);
    for (const FormCase& form : {kForms[1], kForms[8], kForms[10]}) {
        SCOPED_TRACE(form.name);
        const MemorySource file(FormBytes(form, mask, 90));
        const JpegLayout layout = jpeg::ReadJpegLayout(file);
        std::uint64_t rows = 0;
        EXPECT_THROW(jpeg::ReadJpegRows(
                         file, layout, JpegOutput::Rgb,
                         [&](std::uint64_t, std::uint64_t) { throw Stop{}; },
                         [&](std::int32_t, const PackedForm&, const std::uint8_t*, std::uint32_t) { ++rows; }),
                     Stop);
        // With several scans the first report comes before any row, so none may have been handed
        // out. With one scan the rows and reports alternate, and the first report must come within
        // 256 rows.
        EXPECT_LE(rows, layout.multiScan ? 0u : 256u);
        // The same file counts in full afterwards.
        EXPECT_EQ(jpeg::CountBlackInJpeg(file, layout, {}),
                  static_cast<std::uint64_t>(CountMask(mask)));
    }
}

TEST(JpegReader, AWindowGetsTheRowsTheWholePassGives)
{
    const Mask mask = SquaresMask(45, 70);
    for (const FormCase& form : kForms) {
        SCOPED_TRACE(form.name);
        // At quality 75 the pixels need not match the mask, but that does not matter: the window
        // is compared with a full decoding of the same bytes.
        const std::string bytes = FormBytes(form, mask, 75);
        const Decoded whole = Decode(bytes);
        const MemorySource file(bytes);
        for (const JpegOutput output : {JpegOutput::Rgb, JpegOutput::Grey}) {
            const std::size_t rowBytes = output == JpegOutput::Rgb ? 45 * 3 : 45;
            const std::vector<std::uint8_t>& all =
                output == JpegOutput::Rgb ? whole.rgb : whole.grey;
            // The windows include the whole picture, its first and last row alone, a start inside
            // a block (7 to 15), a start on a multiple of 16 (16 to 32) and a stretch from an odd
            // row to the end (33 to 69).
            for (const auto& [top, height] : {std::pair{0, 70}, std::pair{0, 1}, std::pair{1, 1},
                                              std::pair{7, 9}, std::pair{16, 17},
                                              std::pair{33, 37}, std::pair{69, 1}}) {
                std::int32_t next = top;
                // The region asks for 20 columns from column 5, yet each row comes whole: all 45
                // pixels are compared. Only the top and the height limit what is handed out.
                jpeg::DecodeJpegRegion(
                    file, whole.layout, output, Region{5, top, 20, height},
                    [&, from = top](std::int32_t y, const PackedForm&, const std::uint8_t* row,
                                    std::uint32_t) {
                        ASSERT_EQ(y, next++);
                        // The row number y is that of the picture and not of the window, so it
                        // finds the row in the full decoding directly.
                        EXPECT_TRUE(std::equal(row, row + rowBytes,
                                               all.begin() + static_cast<std::ptrdiff_t>(
                                                                 rowBytes * static_cast<std::size_t>(y))))
                            << "row " << y << " of the window from " << from;
                    });
                EXPECT_EQ(next, top + height);
            }
        }
    }
}

// The decoding stops after the window: a baseline file cut below it still
// shows it, while the count fails.
TEST(JpegReader, AWindowAboveTheDamageIsShown)
{
    const Mask mask = SquaresMask(64, 256);
    const std::string whole = FormBytes(kForms[1], mask, 90);
    // FF DA is the marker that starts the scan, and the coded data runs from there to the end.
    // Halfway between the two the headers are whole and about half of the data is left.
    const std::size_t data = whole.find("\xFF\xDA");
    ASSERT_NE(data, std::string::npos);
    const MemorySource cut(whole.substr(0, (data + whole.size()) / 2));
    const JpegLayout layout = jpeg::ReadJpegLayout(cut);
    std::int32_t rows = 0;
    // Rows 10 to 59 of 256 lie in the upper quarter, well above the cut.
    jpeg::DecodeJpegRegion(cut, layout, JpegOutput::Rgb, Region{0, 10, 64, 50},
                           [&](std::int32_t, const PackedForm&, const std::uint8_t*, std::uint32_t) { ++rows; });
    EXPECT_EQ(rows, 50);
    EXPECT_EQ(MessageOf([&] { jpeg::CountBlackInJpeg(cut, layout, {}); }),
              "Bitmap image is not valid (Premature end of JPEG file)");
}

TEST(JpegReader, TheLibraryIsNamedWithItsVersion)
{
    // With 0 as its start, rfind can match only at the very beginning, so this tests the prefix
    // and leaves the rest of the version open.
    EXPECT_EQ(std::string(jpeg::JpegLibraryVersion()).rfind("libjpeg-turbo 2.", 0), 0u)
        << jpeg::JpegLibraryVersion();
}

} // namespace
