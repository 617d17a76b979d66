/*
 * Writes an ink page held in memory to disk as a TIFF or PNG and tells how many of its pixels are
 * black. Both writers take their rows from one helper that packs or copies the ink, and each
 * passes it the bit value that means black in its format. TIFF rows go to the file one at a time,
 * while a PNG is gathered, encoded in memory and then saved. The count comes from the ink itself,
 * not from the written file, so readers can be checked against it.
 */
#include "bench/tiff_png_pages.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <spng.h>
#include <tiffio.h>

namespace tavo::bench {

namespace {

bool Bilevel(ScanForm form)
{
    return form == ScanForm::TiffG4 || form == ScanForm::Png1;
}

// Row y as stored: bilevel rows packed high bit first with black as `blackBit`,
// grey rows as the ink level (0 is black either way).
std::vector<std::uint8_t> Row(const InkPage& page, std::int32_t y, bool bilevel, int blackBit)
{
    const auto width = static_cast<std::size_t>(page.width);
    if (!bilevel) {
        const auto* start = page.ink.data() + static_cast<std::size_t>(y) * width;
        return {start, start + width};
    }
    // Starts all white, so only black pixels are touched and the padding bits stay white: a width
    // of 10 takes 2 bytes, the last 6 bits unused.
    std::vector<std::uint8_t> row((width + 7) / 8, blackBit ? 0 : 0xFF);
    for (std::int32_t x = 0; x < page.width; ++x) {
        // The same cut at 128 as in WriteScan's count; the two must change together.
        if (page.at(x, y) < 128) {
            // Pixel 10 is bit 0x20 of byte 1.
            const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
            row[static_cast<std::size_t>(x) / 8] = static_cast<std::uint8_t>(
                blackBit ? row[static_cast<std::size_t>(x) / 8] | bit
                         : row[static_cast<std::size_t>(x) / 8] & ~bit);
        }
    }
    return row;
}

void WriteTiffPages(const InkPage& page, bool g4, const std::string& path, int pages)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr)
        throw std::runtime_error("cannot write " + path);
    for (int p = 0; p < pages; ++p) {
        // The tags are set anew for each page, as TIFFWriteDirectory ends one directory and starts
        // an empty one.
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, pages > 1 ? FILETYPE_PAGE : 0);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(page.width));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(page.height));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, g4 ? 1 : 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        // MINISWHITE makes a 1 bit black, which matches the blackBit of 1 given to Row below; grey
        // rows ignore that argument.
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
                     g4 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, g4 ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // The default depends on the size of a row, so it is asked for after the width and depth
        // are set.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
        for (std::int32_t y = 0; y < page.height; ++y) {
            auto row = Row(page, y, g4, 1);
            if (TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) < 0)
                throw std::runtime_error("cannot write " + path);
        }
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
}

void WritePng(const InkPage& page, bool bilevel, const std::string& path)
{
    spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(context, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(page.width);
    header.height = static_cast<std::uint32_t>(page.height);
    header.bit_depth = bilevel ? 1 : 8;
    header.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
    spng_set_ihdr(context, &header);
    std::vector<std::uint8_t> image;
    for (std::int32_t y = 0; y < page.height; ++y) {
        // In 1-bit greyscale PNG a 0 is black, hence the blackBit of 0.
        const auto row = Row(page, y, bilevel, 0);
        image.insert(image.end(), row.begin(), row.end());
    }
    int error = spng_encode_image(context, image.data(), image.size(), SPNG_FMT_PNG,
                                  SPNG_ENCODE_FINALIZE);
    std::size_t size = 0;
    void* bytes = error == 0 ? spng_get_png_buffer(context, &size, &error) : nullptr;
    if (bytes == nullptr)
        throw std::runtime_error(std::string("cannot encode: ") + spng_strerror(error));
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(bytes),
                                                static_cast<std::streamsize>(size));
    // The encoded buffer belongs to the caller once fetched, and freeing the context does not
    // release it.
    std::free(bytes);
    spng_ctx_free(context);
}

} // namespace

// The names double as file names; tiff-png-count picks its reader by the ".png" ending.
const char* ScanFormName(ScanForm form)
{
    switch (form) {
    case ScanForm::TiffG4:
        return "g4.tif";
    case ScanForm::TiffLzwGrey:
        return "lzw-grey.tif";
    case ScanForm::Png1:
        return "bilevel.png";
    case ScanForm::Png8:
        return "grey8.png";
    }
    return "?";
}

// A PNG holds one page, so pages matters to the TIFF forms alone.
std::int64_t WriteScan(const InkPage& page, ScanForm form, const std::string& path, int pages)
{
    if (form == ScanForm::TiffG4 || form == ScanForm::TiffLzwGrey)
        WriteTiffPages(page, form == ScanForm::TiffG4, path, pages);
    else
        WritePng(page, form == ScanForm::Png1, path);
    std::int64_t black = 0;
    // Ink of 100 counts as black in a bilevel form, but not in a grey one, where only 0 does.
    for (const std::uint8_t ink : page.ink)
        black += Bilevel(form) ? ink < 128 : ink == 0;
    return black;
}

} // namespace tavo::bench
