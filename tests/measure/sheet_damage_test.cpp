// The failures of loading and counting: the messages users see, damage after
// the BMP Suite's classes, the largest sheet. (Files cut at every byte and
// sheets too big to count: every_reader_test.)
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "measure/errors/error.h"
#include "measure/sheet.h"
#include "measure/sheet_rows.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

// Compared as a whole string, so a message with any detail added after it would fail these tests.
constexpr char kNotValid[] = "Bitmap image is not valid";

// ---- The failures users know, each with its message ----

class SheetFailures : public ::testing::Test {
protected:
    // Gives each test a loaded 6 x 4 sheet to lose: a failing load that touched the picture before
    // it had judged the new file would show in the checks afterwards.
    void SetUp() override
    {
        LoadSheetFromMemory(picture_, WriteSheet(PatternMask(6, 4), SheetForm::Gray8), "good.bmp");
    }

    // Loading the file at path fails with message, and the picture still holds
    // the good sheet.
    void ExpectLoadFails(const std::string& path, const std::string& message)
    {
        // The two overloads are told apart by their number of arguments: two strings mean a path
        // on disk, three mean a name, the bytes and the message.
        ExpectFailureKeepsTheSheet([&] { LoadSheet(picture_, path); }, message);
    }

    // Likewise for the bytes of a file called name.
    void ExpectLoadFails(const std::string& name, const std::string& bytes,
                         const std::string& message)
    {
        ExpectFailureKeepsTheSheet([&] { LoadSheetFromMemory(picture_, bytes, name); }, message);
    }

    // Runs the load, compares its message, then looks at the picture again. A load that succeeds
    // gives an empty message and so fails the first check. Counting the pixels as well as
    // comparing the size shows that the old sheet's pixel data can still be read, not just that
    // its width and height were left alone.
    void ExpectFailureKeepsTheSheet(const std::function<void()>& load, const std::string& message)
    {
        EXPECT_EQ(MessageOf(load), message);
        EXPECT_EQ(picture_.Width(), 6);
        EXPECT_EQ(picture_.Height(), 4);
        EXPECT_EQ(CountWrittenPixels(picture_, {}), CountMask(PatternMask(6, 4)));
    }

    // Declared before picture_ and therefore destroyed after it, so the picture has let go of its
    // sheet by the time the directory object ends.
    TempDir dir_;
    SheetPicture picture_;
};

TEST_F(SheetFailures, AMissingFileCannotBeOpened)
{
    // The extension is a known one, so the failure comes from opening the file and not from
    // choosing a reader.
    const std::string path = dir_.Path("missing.bmp");
    ExpectLoadFails(path, "Cannot open file " + path);
}

TEST_F(SheetFailures, ADirectoryCannotBeOpened)
{
    const std::string path = dir_.Path("folder.bmp");
    // A folder named like a bitmap passes the check of the extension; the refusal has to come from
    // the attempt to open it.
    std::filesystem::create_directory(path);
    ExpectLoadFails(path, "Cannot open file " + path);
}

TEST_F(SheetFailures, AFileShorterThanTheFileHeaderIsAStreamReadError)
{
    // The length is given because the literal holds zero bytes, at the first of which a plain
    // conversion would stop. Ten bytes are four fewer than the 14 of a BMP file header.
    ExpectLoadFails("short.bmp", std::string("BM\x36\0\0\0\0\0\0\0", 10), "Stream read error");
}

TEST_F(SheetFailures, AFileWithoutBMOrWithTwoPlanesIsNotABitmap)
{
    // Each bad file is a copy of this one with a single field changed, so the refusal can be put
    // down to that field.
    std::string good = WriteSheet(PatternMask(3, 3), SheetForm::Rgb24);
    std::string noMagic = good;
    noMagic[0] = 'X';
    std::string twoPlanes = good;
    PutLe16(twoPlanes, field::kPlanes, 2);
    ExpectLoadFails("magic.bmp", noMagic, kNotValid);
    ExpectLoadFails("planes.bmp", twoPlanes, kNotValid);
}

TEST_F(SheetFailures, TheExtensionPicksTheReaderBeforeTheFileIsOpened)
{
    // The files need not exist: the extension is judged first.
    ExpectLoadFails(dir_.Path("scan.gif"), "Unknown picture file extension (.gif)");
    // The message repeats the extension as it was typed, although matching ignores case. The whole
    // extension has to match: beginning with a known one is not enough.
    ExpectLoadFails(dir_.Path("SCAN.Jpeg2"), "Unknown picture file extension (.Jpeg2)");
    ExpectLoadFails(dir_.Path("scan"), "Unknown picture file extension (.)");
    // A dot in a folder's name is no extension; what counts is the part after the last separator,
    // here "scan", which has none.
    ExpectLoadFails(dir_.Path("scans.bmp/scan"), "Unknown picture file extension (.)");
    ExpectLoadFails(dir_.Path("scan."), "Unknown picture file extension (.)");
    // Bytes held in memory are read as their name says, whatever they hold.
    const std::string bitmap = WriteSheet(PatternMask(2, 2), SheetForm::Rgb24);
    ExpectLoadFails("scan.gif", bitmap, "Unknown picture file extension (.gif)");
    ExpectLoadFails("scan", bitmap, "Unknown picture file extension (.)");
    // The last extension decides. The bytes are a sound bitmap, but they go to the icon reader and
    // fail with that reader's message.
    ExpectLoadFails("scan.bmp.ico", bitmap, "Icon image is not valid");
}

TEST_F(SheetFailures, ExtensionsAreMatchedWithoutRegardToCase)
{
    const std::string bytes = WriteSheet(PatternMask(5, 2), SheetForm::Mono1);
    // The third name has two dots: just the part after the last one is matched.
    for (const char* name : {"SCAN.BMP", "scan.Bmp", "archive.tar.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadAndCountBytes(bytes, name).black, CountMask(PatternMask(5, 2)));
    }
}

TEST_F(SheetFailures, AnEmptyBitmapLoadsAsNothingAndHasNoFigures)
{
    // No bytes at all is a successful load, unlike the ten bytes of the short file above. It
    // replaces the good sheet from SetUp with one of 0 x 0.
    LoadSheetFromMemory(picture_, "", "empty.bmp");
    EXPECT_EQ(picture_.Width(), 0);
    EXPECT_EQ(picture_.Height(), 0);
    EXPECT_EQ(CountWrittenPixels(picture_, [] { FAIL() << "no column, no step"; }), 0);
    // The ratio would be 0 black pixels divided by a total of 0, which is reported as an error
    // instead of a number.
    EXPECT_EQ(MessageOf([] { FormSheetFigures(0, 0, 0); }), "Invalid floating point operation");
}

// Icons and metafiles load with their size, then refuse to be measured.
std::string IconFile(int width, int height)
{
    // A 6-byte directory followed by one 16-byte entry, 22 bytes in all, which is why the image
    // offset below is 22. Width and height take one byte each, and 0 stands for 256. The 100 zero
    // bytes appended at the end make good the claimed image size, so the entry points inside the
    // file.
    std::string file = Bytes({0, 0, 1, 0, 1, 0, width, height, 0, 0, 1, 0, 32, 0});
    file.append(8, '\0');
    PutLe32(file, 14, 100); // image bytes
    PutLe32(file, 18, 22);  // image offset
    return file.append(100, '\0');
}

// A 22-byte placeable header followed by an 18-byte metafile header and no records. The left and
// top edges stay 0, so right and bottom are the width and height in the file's own units.
std::string MetafileFile(int right, int bottom, int unitsPerInch)
{
    std::string file(22 + 18, '\0');
    PutLe32(file, 0, 0x9AC6CDD7);
    PutLe16(file, 10, static_cast<std::uint16_t>(right));
    PutLe16(file, 12, static_cast<std::uint16_t>(bottom));
    PutLe16(file, 14, static_cast<std::uint16_t>(unitsPerInch));
    PutLe16(file, 22, 1); // in memory
    PutLe16(file, 24, 9); // header words
    return file;
}

// A bare 100-byte header. The frame is in hundredths of a millimetre, and the device size in
// pixels and millimetres gives the scale by which it becomes pixels.
std::string EnhancedMetafileFile()
{
    std::string file(100, '\0');
    PutLe32(file, 0, 1);
    PutLe32(file, 4, 100);
    PutLe32(file, 32, 21000); // frame 210 x 297 mm
    PutLe32(file, 36, 29700);
    PutLe32(file, 40, 0x464D4520);
    PutLe32(file, 72, 1000); // 1000 x 2000 pixels on 250 x 500 mm: 4 pixels a millimetre
    PutLe32(file, 76, 2000);
    PutLe32(file, 80, 250);
    PutLe32(file, 84, 500);
    return file;
}

TEST_F(SheetFailures, IconsAndMetafilesLoadWithTheirSizeButCannotBeCounted)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::int32_t width;
        std::int32_t height;
    };
    // The icon's height byte 0 reads as 256. The placeable metafile is 1440 / 1440 = 1 inch wide
    // and 720 / 1440 = half an inch high, at 96 pixels an inch 96 x 48. The enhanced one is 210 x
    // 297 mm at 4 pixels a millimetre, 840 x 1188.
    const Case cases[] = {
        {"logo.ico", IconFile(32, 0), 32, 256},
        {"drawing.WMF", MetafileFile(1440, 720, 1440), 96, 48},
        {"drawing.emf", EnhancedMetafileFile(), 840, 1188},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetPicture picture;
        LoadSheetFromMemory(picture, c.bytes, c.name);
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_EQ(picture.Height(), c.height);
        int steps = 0;
        EXPECT_EQ(MessageOf([&] { CountWrittenPixels(picture, [&] { ++steps; }); }),
                  "Can only modify an image if it contains a bitmap");
        EXPECT_EQ(steps, 0); // it fails at the first pixel, before the first step
        // Reading rows has to be refused with the same message as counting, so that a viewer does
        // not show an empty sheet where the count reports a failure.
        EXPECT_EQ(MessageOf([&] { VisitSheetRows(picture, [](std::int32_t, auto) {}); }),
                  "Can only modify an image if it contains a bitmap");
    }
}

TEST_F(SheetFailures, DamagedIconsAndMetafilesSaySo)
{
    std::string notAnIcon = IconFile(16, 16);
    notAnIcon[2] = 2; // a cursor
    ExpectLoadFails("a.ico", notAnIcon, "Icon image is not valid");
    // Four bytes end inside the 6-byte directory, which is a failed read and not a wrong value,
    // hence the other message.
    ExpectLoadFails("b.ico", std::string("\0\0\1\0", 4), "Stream read error");
    // With 0 units per inch the size in pixels cannot be worked out.
    ExpectLoadFails("c.wmf", MetafileFile(100, 100, 0), "Metafile is not valid");
    std::string noSignature = EnhancedMetafileFile();
    // The second byte of the four-byte signature that starts at offset 40.
    noSignature[41] = 'X';
    ExpectLoadFails("d.emf", noSignature, "Metafile is not valid");
}

// ---- Damage with messages of our own ----

struct Damage {
    const char* name;
    // A function, so the bytes are built when the case runs. Several of these capture the test's
    // base files by reference and must not outlive the test.
    std::function<std::string()> file;
};

// A good 8-bit sheet with a 4-entry table, 5 x 3.
std::string Indexed8()
{
    RawSheet sheet;
    sheet.width = 5;
    sheet.height = 3;
    sheet.bitCount = 8;
    // Only index 1 is pure black; 0x010101 and 0x000001 are near misses that must not count. The
    // rows hold two, five and no pixels of index 1, so the sheet counts 7.
    sheet.palette = {0xFFFFFF, 0x000000, 0x010101, 0x000001};
    sheet.colourCount = 4;
    sheet.pixels = PackRows({{0, 1, 2, 3, 1}, {1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}}, 8);
    return WriteRawSheet(sheet);
}

// Takes the file by value and returns the changed copy, so many cases can share one base. Calls
// can be nested to change several fields.
std::string Patched32(std::string file, std::size_t at, std::uint32_t value)
{
    PutLe32(file, at, value);
    return file;
}

// For the two-byte fields; a 32-bit write there would also overwrite the field that follows.
std::string Patched16(std::string file, std::size_t at, std::uint16_t value)
{
    PutLe16(file, at, value);
    return file;
}

// The masks come in the order red, green, blue, with a fourth left 0 by the cases below. There,
// 0x0F80 and 0x00F0 overlap because both have bit 0x0080, and 0x1F000 has a bit above the 16 of a
// pixel.
std::string Bitfields16(std::array<std::uint32_t, 4> masks)
{
    RawSheet sheet;
    sheet.width = 2;
    sheet.height = 1;
    sheet.bitCount = 16;
    sheet.compression = 3;
    sheet.masks = masks;
    sheet.pixels = PackRows({{0, 0x1234}}, 16);
    return WriteRawSheet(sheet);
}

TEST(SheetDamage, DamagedFilesAreNotValidBitmaps)
{
    using namespace field;
    // The file has 94 bytes: 54 of headers, 16 of table and three rows of 5 pixels padded to 8
    // bytes. So a header of 124 bytes cannot fit, the 40 bytes after the headers have room for 10
    // table entries where one case claims 11, and a height of 4 needs 32 bytes of pixels where 24
    // are stored.
    const std::string base = Indexed8();
    const std::string rgb = WriteSheet(PatternMask(4, 2), SheetForm::Rgb24);
    const Damage cases[] = {
        // Bit counts and compressions.
        {"bit count 0", [&] { return Patched16(base, kBitCount, 0); }},
        {"bit count 2", [&] { return Patched16(base, kBitCount, 2); }},
        {"bit count 7", [&] { return Patched16(base, kBitCount, 7); }},
        {"bit count 64", [&] { return Patched16(base, kBitCount, 64); }},
        {"16 bits in an OS/2 core header", [] {
             // The core header has 16-bit sizes, so its fields lie elsewhere than the named
             // offsets: width at 18, planes at 22 and bit count at 24.
             std::string f = WriteSheet(PatternMask(2, 2), SheetForm::Core24);
             return Patched16(f, 24, 16);
         }},
        {"compression JPEG", [&] { return Patched32(rgb, kCompression, 4); }},
        {"compression PNG", [&] { return Patched32(rgb, kCompression, 5); }},
        {"compression 7", [&] { return Patched32(rgb, kCompression, 7); }},
        {"RLE8 at 4 bits", [&] { return Patched32(base, kCompression, 1).replace(kBitCount, 1, "\4"); }},
        {"bitfields at 24 bits", [&] { return Patched32(rgb, kCompression, 3); }},
        {"bitfields in an OS/2 2.x header", [] {
             // Changing the low byte of the header size to 0x40 makes it 64, the size of an OS/2
             // 2.x header, while the compression field keeps the value that means bitfields in a
             // Windows header.
             return WriteSheet(PatternMask(2, 2), SheetForm::Rgb565Bitfields, {false, 52})
                 .replace(kInfoHeaderSize, 1, "\x40");
         }},
        // Header sizes and plane counts.
        {"header size 66", [&] { return Patched32(base, kInfoHeaderSize, 66); }},
        {"header size 0", [&] { return Patched32(base, kInfoHeaderSize, 0); }},
        {"header size 41", [&] { return Patched32(base, kInfoHeaderSize, 41); }},
        {"header larger than the file", [&] { return Patched32(base, kInfoHeaderSize, 124); }},
        {"planes 0", [&] { return Patched16(base, kPlanes, 0); }},
        {"planes 2 in an OS/2 core header", [] {
             // Offset 22 is the plane count of a core header, not that of the longer headers.
             return Patched16(WriteSheet(PatternMask(2, 2), SheetForm::Core1), 22, 2);
         }},
        // Sizes.
        {"width -5", [&] { return Patched32(base, kWidth, static_cast<std::uint32_t>(-5)); }},
        {"height -2^31", [&] { return Patched32(base, kHeight, 0x80000000u); }},
        // Tables and masks.
        {"a table larger than the file", [&] { return Patched32(base, kColourCount, 0x10000000); }},
        {"a table one entry longer than the file", [&] { return Patched32(base, kColourCount, 1 + (std::uint32_t(base.size()) - 54) / 4); }},
        {"a zero red mask", [] { return Bitfields16({0, 0x00F0, 0x000F, 0}); }},
        {"a zero blue mask", [] { return Bitfields16({0x0F00, 0x00F0, 0, 0}); }},
        {"overlapping masks", [] { return Bitfields16({0x0F80, 0x00F0, 0x000F, 0}); }},
        {"a mask wider than the pixel", [] { return Bitfields16({0x1F000, 0x00F0, 0x000F, 0}); }},
        {"masks cut off by the end of the file", [] { return Bitfields16({0xF800, 0x07E0, 0x001F, 0}).substr(0, 60); }},
        // Offsets.
        {"data offset past the end of the file", [&] { return Patched32(base, kDataOffset, 0x7FFFFFFF); }},
        {"data offset inside the headers", [&] { return Patched32(base, kDataOffset, 20); }},
        {"data offset 0", [&] { return Patched32(base, kDataOffset, 0); }},
        {"data offset leaving too little pixel data", [&] { return Patched32(base, kDataOffset, GetLe32(base, kDataOffset) + 4); }},
        // Pixel data.
        {"truncated pixel data", [&] { return base.substr(0, base.size() - 1); }},
        {"a row count larger than the data", [&] { return Patched32(base, kHeight, 4); }},
        {"top-down run-length codes", [] { return Patched32(CodedSheet(8, 2, 1, Bytes({2, 1, 0, 1})), kHeight, static_cast<std::uint32_t>(-1)); }},
        {"run-length data without a single code", [] { return CodedSheet(8, 2, 1, Bytes({2})); }},
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.name);
        // Loading and counting run in one call, so a case passes whichever of the two reports the
        // damage.
        EXPECT_EQ(MessageOf([&] { LoadAndCountBytes(damage.file()); }), kNotValid);
    }
    // The base files themselves are sound.
    EXPECT_EQ(LoadAndCountBytes(base).black, 7);
    // Were a base file refused as it stands, the cases patched from it would pass without testing
    // their own damage.
    EXPECT_EQ(LoadAndCountBytes(rgb).black, CountMask(PatternMask(4, 2)));
}

// Codes that overshoot the picture are cut (the run-length tests), but data
// that ends before the picture does is damage: a scan cut short must not pass
// for a partly blank one.
TEST(SheetDamage, RunLengthDataCutShortShowsWhenTheCodesAreRead)
{
    // A pair is a run's length and index; after a 0 come a literal's length, 2 for a delta, 0 for
    // the end of a row or 1 for the end of the picture. The first literal promises 8 bytes and has
    // 3. The second has the 4 that fill the row but not the 6 it claims. The run of 6 is cut at
    // column 4 of the bottom row, which is stored first, and leaves the upper row without codes;
    // the delta of 9 columns does the same.
    const Damage cases[] = {
        {"a literal cut off by the end of the data", [] { return CodedSheet(8, 8, 2, Bytes({0, 8, 1, 1, 1})); }},
        {"a literal past the edge without all its bytes",
         [] { return CodedSheet(8, 4, 1, Bytes({0, 6, 1, 1, 1, 1})); }},
        {"a delta cut off by the end of the data", [] { return CodedSheet(8, 4, 2, Bytes({0, 2, 1})); }},
        {"data that ends before the image does", [] { return CodedSheet(8, 4, 2, Bytes({4, 1, 0, 0, 2, 1})); }},
        {"data that ends after a run past the edge of a lower row",
         [] { return CodedSheet(8, 4, 2, Bytes({6, 1})); }},
        {"data that ends after a delta past the edge of a lower row",
         [] { return CodedSheet(8, 4, 2, Bytes({0, 2, 9, 0})); }},
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.name);
        SheetPicture picture;
        // Outside MessageOf, because this load has to succeed: the codes are not followed until
        // the pixels are wanted, so the damage appears in the count and in the visit.
        LoadSheetFromMemory(picture, damage.file(), "coded.bmp");
        EXPECT_EQ(picture.Width() > 0, true);
        EXPECT_EQ(MessageOf([&] { CountWrittenPixels(picture, {}); }), kNotValid);
        EXPECT_EQ(MessageOf([&] { VisitSheetRows(picture, [](auto, auto) {}); }), kNotValid);
    }
}

// A width of 0 is no more damage than a height of 0: such a sheet loads with
// its size, has no pixel to count, and fails at its figures.
TEST(SheetDamage, ASheetWithoutPixelsLoadsAndFailsAtItsFigures)
{
    using namespace field;
    struct Case {
        const char* name;
        std::string file;
        std::int32_t width, height;
    };
    const std::string rgb = WriteSheet(PatternMask(3, 2), SheetForm::Rgb24);
    // Two full rows of three black pixels. With the width patched to 0 each run lies wholly past
    // the edge, and with the height patched to 0 there is no row for the codes; neither may count
    // or fail.
    const std::string coded = CodedSheet(8, 3, 2, Bytes({3, 1, 0, 0, 3, 1, 0, 1}));
    const std::string core = WriteSheet(PatternMask(2, 2), SheetForm::Core24);
    // The top-down case stores a height of -2 and expects 2: the sign gives the order of the rows,
    // and the picture reports the size without it.
    const Case cases[] = {
        {"plain, width 0", Patched32(rgb, kWidth, 0), 0, 2},
        {"plain, height 0", Patched32(rgb, kHeight, 0), 3, 0},
        {"plain, width 0, top-down",
         Patched32(Patched32(rgb, kWidth, 0), kHeight, static_cast<std::uint32_t>(-2)), 0, 2},
        {"indexed, width 0", Patched32(Indexed8(), kWidth, 0), 0, 3},
        {"OS/2 core header, width 0", Patched16(core, 18, 0), 0, 2},
        {"run-length codes, width 0", Patched32(coded, kWidth, 0), 0, 2},
        {"run-length codes, height 0", Patched32(coded, kHeight, 0), 3, 0},
        {"run-length, width 0 and no codes", CodedSheet(8, 0, 5, ""), 0, 5},
        {"width and height 0", Patched32(Patched32(rgb, kWidth, 0), kHeight, 0), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Counted counted;
        // ASSERT ends the test on a failed load, before the default values in counted could be
        // compared as if they were results.
        ASSERT_EQ(MessageOf([&] { counted = LoadAndCountBytes(c.file); }), "");
        EXPECT_EQ(counted.width, c.width);
        EXPECT_EQ(counted.height, c.height);
        EXPECT_EQ(counted.black, 0);
        // No column, no step; columns without rows get one step, whatever their number.
        EXPECT_EQ(counted.steps, c.width == 0 ? 0 : 1);
        SheetPicture picture;
        LoadSheetFromMemory(picture, c.file, "none.bmp");
        // Even with a width of 0 and a height of 2 the visitor must not be called: rows without
        // pixels are left out, not passed on as empty spans.
        VisitSheetRows(picture, [](auto, auto) { ADD_FAILURE() << "a row without pixels"; });
        EXPECT_EQ(MessageOf([&] { FormSheetFigures(0, c.width, c.height); }),
                  "Invalid floating point operation");
    }
}

TEST(SheetDamage, AFileThatShrinksAfterLoadingIsAStreamReadError)
{
    // The loaded picture keeps its file open and reads it at the count.
    TempDir dir;
    // 40 rows of 120 bytes after 54 bytes of headers make 4854 bytes.
    const std::string path = dir.Write("shrinks.bmp", WriteSheet(PatternMask(40, 40), SheetForm::Rgb24));
    SheetPicture picture;
    LoadSheet(picture, path);
    // Cutting the file to 100 bytes leaves 46 bytes of pixels, less than one row. Its length was
    // sufficient when it was loaded, so the shortage shows as a failed read and not as an invalid
    // bitmap.
    std::filesystem::resize_file(path, 100);
    EXPECT_EQ(MessageOf([&] { CountWrittenPixels(picture, {}); }), "Stream read error");
}

// ---- Too big to count, which is not damage ----

TEST(SheetTooBig, TheLargestSheetLoadsInAFewBytes)
{
    // 1 x (2^31 - 1) pixels, all unset: a few bytes for the largest sheet.
    const Counted largest = LoadAndCountBytes(CodedSheet(8, 1, INT32_MAX, Bytes({1, 1, 0, 1})));
    EXPECT_EQ(largest.height, INT32_MAX);
    // The codes are a run of one black pixel and the end of the picture; the rows they do not
    // reach stay blank.
    EXPECT_EQ(largest.black, 1);
    // One column gives one step, since four bytes of codes pay for no more, however many rows are
    // claimed.
    EXPECT_EQ(largest.steps, 1);
    const SheetFigures figures = FormSheetFigures(largest.black, largest.width, largest.height);
    // The total, 1 x (2^31 - 1), is the largest value its 32-bit field can hold.
    EXPECT_EQ(figures.TotalPixels, INT32_MAX);
}

} // namespace
