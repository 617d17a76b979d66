// Writes the fuzz target's seed corpus into the directory given: a small
// picture in every stored form and header layout, run-length codes with every
// escape, and minimal icon and metafile headers.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "testing/sheet_writer.h"

using namespace tavo::testing;

namespace {

// Row 1 is black from end to end, giving the run-length forms one unbroken run. The other rows
// repeat every 7 pixels with two of them black: in row 0 those at x = 0, 5, 7 and 12.
Mask SeedMask(std::int32_t width, std::int32_t height)
{
    Mask mask = Mask::Blank(width, height);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            mask.black[static_cast<std::size_t>(y * width + x)] = (x * 3 + y * 5) % 7 < 2 || y == 1;
    return mask;
}

std::string Icon()
{
    std::string file = Bytes({0, 0, 1, 0, 1, 0,              // directory: one icon
                              16, 16, 0, 0, 1, 0, 32, 0});    // 16 x 16, 1 plane, 32 bits
    // Sized for a 40-byte header, 16 rows of 32-bit pixels and 16 mask rows of 4 bytes, 1128 bytes
    // in all, and left entirely zero.
    std::string image(40 + 16 * 16 * 4 + 16 * 4, '\0');
    // The append grows the 14 bytes to 22 first, so the size at 14 and the offset at 18 land
    // inside the string.
    PutLe32(file.append(8, '\0'), 14, static_cast<std::uint32_t>(image.size()));
    // The image starts right behind the directory and its single entry, at byte 22.
    PutLe32(file, 18, 22);
    return file + image;
}

std::string Metafile()
{
    std::string file = Bytes({0xD7, 0xCD, 0xC6, 0x9A, 0, 0,
                              0, 0, 0, 0, 0xA0, 0x05, 0xE0, 0x03, // frame 0,0 .. 1440,992
                              0xA0, 0x05, 0, 0, 0, 0, 0, 0,       // 1440 per inch
                              1, 0, 9, 0, 0, 3});                 // metafile header
    // Completes the 18-byte metafile header behind the 22-byte placeable one.
    return file.append(12, '\0');
}

std::string EnhancedMetafile()
{
    std::string file(108, '\0');
    PutLe32(file, 0, 1);
    PutLe32(file, 4, 108);
    // The frame's left and top, at 24 and 28, stay zero; its unit is a hundredth of a millimetre,
    // so 21000 is 210 mm.
    PutLe32(file, 32, 21000); // frame: 210 x 297 mm
    PutLe32(file, 36, 29700);
    PutLe32(file, 40, 0x464D4520);
    PutLe32(file, 72, 1920);
    PutLe32(file, 76, 1080);
    PutLe32(file, 80, 508);
    PutLe32(file, 84, 286);
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sheet_seeds <directory>\n");
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::filesystem::create_directories(directory);
    int written = 0;
    auto put = [&](const std::string& name, const std::string& bytes) {
        WriteFile((directory / name).string(), bytes);
        ++written;
    };

    for (const SheetForm form : AllSheetForms()) {
        const std::string name = SheetFormName(form);
        // A width of 13 ends a row inside a byte at 1 and 4 bits a pixel; 40 ends on a byte
        // boundary at both.
        put(name + "-13x7", WriteSheet(SeedMask(13, 7), form));
        put(name + "-40x3", WriteSheet(SeedMask(40, 3), form));
        if (IsCoreForm(form))
            continue;
        for (const std::uint32_t size : {52u, 56u, 64u, 108u, 124u}) {
            if (size == 64 && HasMasks(form))
                continue;
            put(name + "-h" + std::to_string(size), WriteSheet(SeedMask(9, 4), form, {false, size}));
        }
        // Bitmaps stored top-down cannot be run-length coded, so those forms get no such seed.
        if (!IsRunLengthForm(form))
            put(name + "-topdown", WriteSheet(SeedMask(11, 5), form, {true, 40}));
    }
    // Long enough for the count's fast way through 8-bit codes.
    put("Rle8-150x24", WriteSheet(SeedMask(150, 24), SheetForm::Rle8));
    // Six pixels wide: a run of 1, a delta to x = 3 in row 1, a padded literal of 3 that fills the
    // row, an end of line, a run of 4, and the end code.
    put("Rle8-escapes", CodedSheet(8, 6, 3,
        Bytes({1, 1, 0, 2, 2, 1, 0, 3, 1, 0, 3, 0, 0, 0, 4, 2, 0, 1}), kFourShades));
    // Eight pixels wide: a run of 3 and a literal of 5, whose 3 bytes are padded to 4, fill row 0;
    // row 1 has a delta that moves right only.
    put("Rle4-escapes", CodedSheet(4, 8, 2,
        Bytes({3, 0x13, 0, 5, 0x01, 0x23, 0x10, 0, 0, 0, 0, 2, 1, 0, 2, 0x11, 0, 1}), kFourShades));
    put("empty", "");
    put("icon", Icon());
    put("metafile", Metafile());
    put("enhanced-metafile", EnhancedMetafile());
    std::printf("make_sheet_seeds: %d seeds in %s\n", written, directory.c_str());
    return 0;
}
