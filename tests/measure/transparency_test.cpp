// Transparent pixels of TIFF and PNG sheets are their colour laid over white
// paper: pure black is black and fully opaque, a background stored as clear
// black is paper, and a pixel only partly covered is its colour over white,
// to the bit (see Transparency in packed_rows.h). The count and the rows a
// viewer gets agree.
#include <gtest/gtest.h>

#include <tiffio.h>

#include "measure/sheet_rows.h"
#include "testing/png_test_files.h"
#include "testing/tiff_test_files.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

// A PNG of one row of pixels (samples given), with a tRNS chunk when given.
std::string PngRow(int colourType, int bits, const std::vector<std::uint32_t>& values,
                   const std::string& trns = {},
                   std::vector<std::array<std::uint8_t, 3>> palette = {})
{
    PngPicture drawing;
    drawing.width = static_cast<std::uint32_t>(values.size()) / static_cast<std::uint32_t>(PngSamples(colourType));
    drawing.height = 1;
    drawing.colourType = colourType;
    drawing.bits = bits;
    drawing.values = values;
    drawing.palette = std::move(palette);
    std::string bytes = PngBytes(drawing);
    if (!trns.empty()) {
        const std::size_t idat = bytes.find("IDAT") - 4;
        bytes.insert(idat, PngChunk("tRNS", trns));
    }
    return bytes;
}

// A TIFF of one row of RGBA pixels of 8 bits, alpha of the kind given.
std::string TiffRow(const std::vector<std::uint32_t>& values, std::uint16_t kind, int samples = 4,
                    std::uint16_t photometric = PHOTOMETRIC_RGB)
{
    TiffPagePicture drawing;
    drawing.width = static_cast<std::uint32_t>(values.size()) / static_cast<std::uint32_t>(samples);
    drawing.height = 1;
    drawing.photometric = photometric;
    drawing.samples = static_cast<std::uint16_t>(samples);
    drawing.extraSamples = 1;
    drawing.extraKind = kind;
    drawing.values = values;
    TempDir dir;
    return WriteTiff(dir.Path("row.tif"), {drawing});
}

TEST(Transparency, APixelIsItsColourOverWhitePaper)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* extension;
        std::vector<std::uint32_t> colours;
    };
    const std::string two = std::string("\0\x02", 2);
    const Case cases[] = {
        {"PNG RGBA 8", PngRow(6, 8, {0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 254, 0, 0, 0, 128,
                                     200, 100, 0, 128, 255, 255, 255, 0}),
         "png", {0, 0xFFFFFF, 0x010101, 0x7F7F7F, 0xE3B17F, 0xFFFFFF}},
        {"PNG RGBA 16", PngRow(6, 16, {0, 0, 0, 65535, 0, 0, 0, 0, 0, 0, 0, 65534,
                                       0, 0, 0, 32768}),
         "png", {0, 0xFFFFFF, 0x010101, 0x7F7F7F}},
        {"PNG grey and alpha 8", PngRow(4, 8, {0, 255, 0, 0, 0, 254, 100, 128}), "png",
         {0, 0xFFFFFF, 0x010101, 0xB1B1B1}},
        {"PNG grey, 0 clear", PngRow(0, 8, {0, 1, 255}, two.substr(0, 1) + std::string(1, '\0')),
         "png", {0xFFFFFF, 0x010101, 0xFFFFFF}},
        {"PNG grey 2, 2 clear", PngRow(0, 2, {0, 2, 3}, two), "png", {0, 0xFFFFFF, 0xFFFFFF}},
        {"PNG RGB 16, black clear",
         PngRow(2, 16, {0, 0, 0, 0, 0, 1, 65535, 65535, 65535}, std::string(6, '\0')), "png",
         {0xFFFFFF, 0x010101, 0xFFFFFF}},
        {"PNG palette, alpha per entry",
         PngRow(3, 8, {0, 1, 2, 3}, std::string("\0\xff\x80", 3),
                {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {10, 20, 30}}),
         "png", {0xFFFFFF, 0, 0x7F7F7F, 0x0A141E}},
        {"TIFF RGBA 8", TiffRow({0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 254, 200, 100, 0, 128},
                                EXTRASAMPLE_UNASSALPHA),
         "tif", {0, 0xFFFFFF, 0x010101, 0xE3B17F}},
        {"TIFF RGBA 8 premultiplied",
         TiffRow({0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 254, 100, 50, 0, 128},
                 EXTRASAMPLE_ASSOCALPHA),
         "tif", {0, 0xFFFFFF, 0x010101, 0xE3B17F}},
        {"TIFF grey and alpha", TiffRow({0, 255, 0, 0, 100, 128}, EXTRASAMPLE_UNASSALPHA, 2,
                                        PHOTOMETRIC_MINISBLACK),
         "tif", {0, 0xFFFFFF, 0xB1B1B1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetPicture picture;
        LoadSheetFromMemory(picture, c.bytes, std::string("row.") + c.extension);
        std::vector<std::uint32_t> shown;
        VisitSheetRows(picture, [&](std::int32_t, std::span<const std::uint32_t> colours) {
            shown.assign(colours.begin(), colours.end());
        });
        EXPECT_EQ(shown, c.colours);
        const auto black = std::count(c.colours.begin(), c.colours.end(), 0u);
        EXPECT_EQ(CountWrittenPixels(picture, {}), black);
    }
}

} // namespace
