/*
 * Turns the tags of libtiff's current directory into a page size and a description of how its rows
 * decide black. ReadPageForm gathers the tags, refuses what cannot be measured, settles where
 * alpha lies and which planes are read, and then picks a packed form by colour space. Both entry
 * points work on whichever directory the handle has selected, so the caller must select it first.
 * ReadPageForm may also switch the handle's JPEG output to RGB, so the rows must be read through
 * that same handle.
 */
#include "measure/formats/tiff/tiff_form.h"

#include <cstdint>
#include <string>
#include <vector>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/formats/tiff/tiff_handle.h"

namespace tavo::tiff {

namespace {

[[noreturn]] void Unsupported(const std::string& what)
{
    throw Error(messages::kTiffPagesNotMeasurable, what);
}

// Gives only the wording for a refusal; a colour space without a name here is shown by its number.
std::string ColourSpaceName(std::uint16_t photometric)
{
    switch (photometric) {
    case PHOTOMETRIC_SEPARATED:
        return "CMYK";
    case PHOTOMETRIC_YCBCR:
        return "YCbCr";
    case PHOTOMETRIC_CIELAB:
    case PHOTOMETRIC_ICCLAB:
    case PHOTOMETRIC_ITULAB:
        return "Lab";
    case PHOTOMETRIC_LOGL:
    case PHOTOMETRIC_LOGLUV:
        return "LogLuv";
    case PHOTOMETRIC_MASK:
        return "transparency mask";
    default:
        return "photometric " + std::to_string(photometric);
    }
}

// The colour map's entries as colours. Writers that know only 8-bit colours
// store 0..255 in the 16-bit map; those are shown as they are meant. Either
// way an entry is black exactly when its three values are 0.
std::vector<std::uint32_t> PaletteColours(TIFF* tiff, int bits)
{
    // These will point at arrays libtiff owns, so they are read here and never freed.
    std::uint16_t* red = nullptr;
    std::uint16_t* green = nullptr;
    std::uint16_t* blue = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) != 1 || red == nullptr
        || green == nullptr || blue == nullptr)
        throw Error(messages::kBitmapNotValid, "palette page without colour map");
    // The caller has already limited bits to 1, 2, 4 or 8, so there are 2 to 256 entries, one for
    // each possible index.
    const std::size_t entries = std::size_t{1} << bits;
    bool eightBit = true;
    // One value of 256 or more anywhere makes the whole map 16-bit; the scale is never chosen
    // entry by entry.
    for (std::size_t i = 0; i < entries; ++i)
        eightBit = eightBit && red[i] < 256 && green[i] < 256 && blue[i] < 256;
    std::vector<std::uint32_t> colours(entries);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint32_t r = red[i], g = green[i], b = blue[i];
        std::uint32_t colour = eightBit ? r << 16 | g << 8 | b
                                        : (r >> 8) << 16 | (g >> 8) << 8 | (b >> 8);
        // In a 16-bit map, red 0x00FF with no green or blue shifts down to 0 and would count as
        // pure black without this.
        if (colour == 0 && (r | g | b) != 0)
            colour = 0x010101; // a near-black stays visibly apart from black
        colours[i] = colour;
    }
    return colours;
}

} // namespace

TiffPage ReadPageSize(TIFF* tiff)
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) != 1
        || TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) != 1)
        throw Error(messages::kBitmapNotValid, "page without a size");
    // Widened before multiplying, so the product cannot wrap: 50000 by 50000 gives 2500000000,
    // which is over INT32_MAX and is refused although each side fits.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (width > INT32_MAX || height > INT32_MAX || pixels > INT32_MAX)
        throw Error(messages::BitmapTooBig(width, height));
    TiffPage page;
    page.width = static_cast<std::int32_t>(width);
    page.height = static_cast<std::int32_t>(height);
    // Remembers where this directory lies in the file, as the current one changes when libtiff
    // moves to another page.
    page.directoryOffset = TIFFCurrentDirOffset(tiff);
    return page;
}

namespace {

// The first extra sample that is alpha, as the pixel's sample number; an
// extra sample of unspecified meaning is not alpha, nor one past the pixel's
// samples.
Transparency AlphaOf(TIFF* tiff, int colourSamples, int samples)
{
    Transparency transparency;
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &kinds) != 1 || kinds == nullptr)
        return transparency;
    for (std::uint16_t i = 0; i < count; ++i) {
        // The tag may list more extras than the pixel has samples. For RGB with 4 samples, i = 0
        // is sample 3 and i = 1 would be sample 4, past the end.
        if (colourSamples + i >= samples)
            break;
        if (kinds[i] == EXTRASAMPLE_ASSOCALPHA || kinds[i] == EXTRASAMPLE_UNASSALPHA) {
            transparency.alphaAt = colourSamples + i;
            // Associated alpha means the colours are already multiplied by it, which the packed
            // form has to know.
            transparency.premultiplied = kinds[i] == EXTRASAMPLE_ASSOCALPHA;
            break;
        }
    }
    return transparency;
}

// For separate planes: the planes the count reads (colours, then alpha), and
// the transparency of the row made of them.
std::vector<std::uint16_t> PlanesRead(int colourSamples, Transparency& transparency)
{
    std::vector<std::uint16_t> planes;
    for (int s = 0; s < colourSamples; ++s)
        planes.push_back(static_cast<std::uint16_t>(s));
    if (transparency.alphaAt >= 0) {
        planes.push_back(static_cast<std::uint16_t>(transparency.alphaAt));
        // The handed-on row closes the gap left by skipped planes. For RGB with an unspecified
        // sample 3 and alpha at 4, the planes are 0, 1, 2, 4 and alpha moves to position 3.
        transparency.alphaAt = colourSamples;
    }
    return planes;
}

} // namespace

PageForm ReadPageForm(TIFF* tiff)
{
    std::uint16_t photometric = 0;
    std::uint16_t bits = 1;
    std::uint16_t samples = 1;
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t compression = COMPRESSION_NONE;
    // The colour space is required, since nothing can be decided without it; the tags below fall
    // back on libtiff's defaults when absent.
    if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) != 1)
        throw Error(messages::kBitmapNotValid, "page without a colour space");
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);

    // Asked first, since no row can be decoded without the codec, whatever its form.
    if (!TIFFIsCODECConfigured(compression))
        Unsupported("in compression " + std::to_string(compression));
    if (sampleFormat != SAMPLEFORMAT_UINT && sampleFormat != SAMPLEFORMAT_VOID)
        Unsupported("of signed or floating-point samples");
    // With a single sample, both planar settings store the same thing, so the page takes the
    // simpler side-by-side path.
    const bool separate = samples > 1 && planar == PLANARCONFIG_SEPARATE;

    // Any other YCbCr page falls through to the switch's default and is refused.
    if (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG && !separate
        && bits == 8 && samples == 3) {
        // The usual colour scan in JPEG: libtiff's JPEG codec gives it as RGB.
        if (TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB) != 1)
            throw Error(messages::kBitmapNotValid);
        return {PackedForm::Rgb(8, 3), {}};
    }

    const bool anyBits = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
    const int colourSamples = photometric == PHOTOMETRIC_RGB ? 3 : 1;
    Transparency transparency = AlphaOf(tiff, colourSamples, samples);
    std::vector<std::uint16_t> planes;
    // Side-by-side rows keep every sample, including extras that are not read, because the count
    // gives the distance between pixels. Separate planes are rebuilt from only the planes listed,
    // so their count replaces it.
    int rowSamples = samples;
    if (separate) {
        planes = PlanesRead(colourSamples, transparency);
        rowSamples = static_cast<int>(planes.size());
    }
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        if (!anyBits || samples < 1)
            Unsupported("of " + std::to_string(bits) + "-bit grey");
        return {PackedForm::Grey(bits, photometric == PHOTOMETRIC_MINISWHITE, rowSamples,
                                 transparency),
                planes};
    case PHOTOMETRIC_PALETTE:
        // Must come before PaletteColours, which sizes its table by bits: a 16-bit depth passes
        // anyBits but is refused here.
        if (bits > 8 || !anyBits)
            Unsupported("of " + std::to_string(bits) + "-bit palette indices");
        return {PackedForm::Palette(bits, PaletteColours(tiff, bits), rowSamples, transparency),
                planes};
    case PHOTOMETRIC_RGB:
        // PlanesRead assumes three colour planes for RGB even when samples is smaller; this throw
        // comes before such a list can be used.
        if (!anyBits || samples < 3)
            Unsupported("of " + std::to_string(bits) + "-bit RGB");
        return {PackedForm::Rgb(bits, rowSamples, transparency), planes};
    default:
        // Unsupported does not return, so this branch needs no value.
        Unsupported("in " + ColourSpaceName(photometric) + " colours");
    }
}

} // namespace tavo::tiff
