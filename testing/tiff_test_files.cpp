/*
 * Makes TIFF files in two ways. WriteTiff takes sample values, packs them row by row and hands
 * them to libtiff as tiles or scanlines, then reads the finished file back. RawTiff lays a header,
 * blocks and directories straight into a string, so offsets and links hold whatever the caller
 * gives. G4Page prepares a picture for the first way; StripPage and DeflatedTilesPage serve the
 * second. RawStrip goes the other way and fetches stored bytes from a file.
 */
#include "testing/tiff_test_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <tiffio.h>

namespace tavo::testing {

namespace {

// Writes the low size bytes of value, least significant first: 42 in two bytes becomes 2A 00. A
// string that is too short grows with zeros, so fields can be put in any order and gaps read as
// zero. The size is at most 4, the width of value.
void Put(std::string& bytes, std::size_t at, std::uint32_t value, int size)
{
    if (bytes.size() < at + static_cast<std::size_t>(size))
        bytes.resize(at + static_cast<std::size_t>(size), '\0');
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// One row (or tile row) of samples packed as libtiff expects them.
std::vector<std::uint8_t> Pack(const TiffPagePicture& page, const std::uint32_t* values,
                               std::size_t count, std::size_t bytes)
{
    // The zeros matter: the bit loop below only ORs ones in, and padding after the last sample
    // stays zero. The size must hold count samples; callers pass libtiff's own row size.
    std::vector<std::uint8_t> packed(bytes, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t v = values[i];
        if (page.bits == 16) {
            // Copied in the machine's byte order, because libtiff takes 16-bit samples that way
            // and does any swapping itself.
            const std::uint16_t s = static_cast<std::uint16_t>(v);
            std::copy_n(reinterpret_cast<const std::uint8_t*>(&s), 2, packed.data() + 2 * i);
        } else if (page.bits == 8) {
            packed[i] = static_cast<std::uint8_t>(v);
        } else { // any other depth, most significant bit first
            // With 4 bits, the second sample (i = 1) of value 1010 covers bits 4 to 7 of byte 0:
            // its ones land at shifts 3 and 1, giving 0A. Bits of the value above the depth are
            // dropped.
            for (std::size_t b = 0; b < page.bits; ++b) {
                const std::size_t bit = i * page.bits + b;
                const std::uint32_t set = (v >> (page.bits - 1 - b)) & 1;
                packed[bit / 8] |= static_cast<std::uint8_t>(set << (7 - bit % 8));
            }
        }
    }
    return packed;
}

// Turns a libtiff failure, which is only a return value, into an exception that ends the test at
// the step named by what.
void Check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("WriteTiff: ") + what);
}

} // namespace

std::string WriteTiff(const std::string& path, const std::vector<TiffPagePicture>& pages,
                      bool bigTiff)
{
    TIFF* tiff = TIFFOpen(path.c_str(), bigTiff ? "w8" : "w");
    Check(tiff != nullptr, "cannot create the file");
    for (const TiffPagePicture& page : pages) {
        // The tags go in before any samples, since libtiff settles the layout of the page at the
        // first write.
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, page.subfileType);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, page.bits);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, page.samples);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, page.photometric);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, page.compression);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, page.planar);
        TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, page.sampleFormat);
        // Quality and colour mode belong to the JPEG codec, and libtiff knows them only once the
        // compression has been set, so this must stay below TIFFTAG_COMPRESSION.
        if (page.photometric == PHOTOMETRIC_YCBCR && page.compression == COMPRESSION_JPEG) {
            TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
            TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, 100);
            TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        } else if (page.photometric == PHOTOMETRIC_YCBCR) {
            // Without JPEG the values are stored as given, a full triple per pixel. The TIFF
            // default of 2 x 2 subsampling would make libtiff expect another packing.
            TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
        }
        if (page.extraSamples > 0) {
            // One kind is repeated for all extra samples. They are already counted in
            // page.samples.
            std::vector<std::uint16_t> kinds(page.extraSamples, page.extraKind);
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, page.extraSamples, kinds.data());
        }
        if (!page.colourMap.empty()) {
            // libtiff reads 2^bits entries from each of three pointers. For 8 bits the map holds
            // 768 entries, with green from 256 and blue from 512.
            const std::size_t n = page.colourMap.size() / 3;
            TIFFSetField(tiff, TIFFTAG_COLORMAP, page.colourMap.data(),
                         page.colourMap.data() + n, page.colourMap.data() + 2 * n);
        }
        // The distance between rows in page.values, which keeps a pixel's samples together even
        // when the file separates the planes.
        const std::size_t perRow = std::size_t{page.width} * page.samples;
        const bool separate = page.planar == PLANARCONFIG_SEPARATE;
        if (page.tileSize > 0) {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, page.tileSize);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, page.tileSize);
            // The sizes are asked for only now because libtiff works them out from the tile tags
            // just set, the depth and the planar layout.
            const std::size_t tileBytes = static_cast<std::size_t>(TIFFTileSize(tiff));
            const std::size_t tileRow = static_cast<std::size_t>(TIFFTileRowSize(tiff));
            // A tile of each plane in turn when separate, of all samples else.
            const std::uint32_t tileSamples = separate ? 1 : page.samples;
            // When separate, s stays 0 and plane picks the sample; otherwise plane stays 0 and s
            // runs over the samples. So s + plane is the sample's index in both cases.
            for (std::uint16_t plane = 0; plane < (separate ? page.samples : 1); ++plane)
            for (std::uint32_t top = 0; top < page.height; top += page.tileSize) {
                for (std::uint32_t left = 0; left < page.width; left += page.tileSize) {
                    // Tiles at the right and bottom edges are written whole, with zeros beyond the
                    // page. For a width of 100 and tiles of 64, the second tile has 36 columns of
                    // picture and 28 of zeros.
                    std::vector<std::uint8_t> tile(tileBytes, 0);
                    for (std::uint32_t r = 0; r < page.tileSize && top + r < page.height; ++r) {
                        std::vector<std::uint32_t> values(
                            std::size_t{page.tileSize} * tileSamples, 0);
                        for (std::uint32_t c = 0; c < page.tileSize && left + c < page.width; ++c)
                            for (std::uint32_t s = 0; s < tileSamples; ++s)
                                values[std::size_t{c} * tileSamples + s] = page.values
                                    [std::size_t{top + r} * perRow
                                     + std::size_t{left + c} * page.samples + s + plane];
                        const auto packed = Pack(page, values.data(), values.size(), tileRow);
                        std::copy(packed.begin(), packed.end(), tile.begin() + r * tileRow);
                    }
                    Check(TIFFWriteTile(tiff, tile.data(), left, top, 0, plane) >= 0, "tile");
                }
            }
        } else {
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
                         page.rowsPerStrip == 0 ? page.height : page.rowsPerStrip);
            // For separate planes libtiff gives the bytes of one plane's row, which matches the
            // single-sample rows packed below.
            const std::size_t rowBytes = static_cast<std::size_t>(TIFFScanlineSize(tiff));
            if (separate) { // one plane of rows per sample
                std::vector<std::uint32_t> plane(page.width);
                // A plane is finished before the next begins, with its rows in order, because a
                // compressing codec cannot go back within a strip.
                for (std::uint16_t sample = 0; sample < page.samples; ++sample)
                    for (std::uint32_t y = 0; y < page.height; ++y) {
                        for (std::uint32_t x = 0; x < page.width; ++x)
                            plane[x] = page.values[y * perRow + std::size_t{x} * page.samples
                                                   + sample];
                        auto packed = Pack(page, plane.data(), plane.size(), rowBytes);
                        Check(TIFFWriteScanline(tiff, packed.data(), y, sample) >= 0, "scanline");
                    }
            } else {
                for (std::uint32_t y = 0; y < page.height; ++y) {
                    auto packed = Pack(page, page.values.data() + y * perRow, perRow, rowBytes);
                    Check(TIFFWriteScanline(tiff, packed.data(), y, 0) >= 0, "scanline");
                }
            }
        }
        // Ends the page and starts an empty directory, so no tag carries over and each page sets
        // its own.
        Check(TIFFWriteDirectory(tiff) == 1, "directory");
    }
    // Closing flushes what libtiff still holds; the file is read back only after that.
    TIFFClose(tiff);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string RawTiff(std::uint32_t firstIfd, const std::vector<RawIfd>& ifds,
                    const std::vector<std::pair<std::uint32_t, std::string>>& blocks)
{
    // The 8-byte header: byte order mark, the number 42, and the first directory's offset, which
    // is not compared with those in ifds.
    std::string bytes = "II";
    Put(bytes, 2, 42, 2);
    Put(bytes, 4, firstIfd, 4);
    // Blocks go in before the directories, so where the two overlap the directory's bytes win.
    for (const auto& [offset, block] : blocks) {
        if (bytes.size() < offset + block.size())
            bytes.resize(offset + block.size(), '\0');
        std::copy(block.begin(), block.end(), bytes.begin() + offset);
    }
    for (const RawIfd& ifd : ifds) {
        std::vector<RawEntry> entries = ifd.entries;
        std::sort(entries.begin(), entries.end(),
                  [](const RawEntry& a, const RawEntry& b) { return a.tag < b.tag; });
        Put(bytes, ifd.offset, static_cast<std::uint32_t>(entries.size()), 2);
        std::size_t at = ifd.offset + 2;
        for (const RawEntry& e : entries) {
            Put(bytes, at, e.tag, 2);
            Put(bytes, at + 2, e.type, 2);
            Put(bytes, at + 4, e.count, 4);
            // A lone SHORT fills the first two bytes of the four-byte field, and the other two
            // stay as they were, zero unless a block put something there.
            Put(bytes, at + 8, e.value, e.type == 3 && e.count == 1 ? 2 : 4);
            at += 12;
        }
        // The link follows the last entry; 0 ends the chain. Nine entries at offset 8 take 2 + 108
        // + 4 bytes and end at 122.
        Put(bytes, at, ifd.next, 4);
    }
    return bytes;
}

// With MinIsWhite a 1 is black, so the flags carry over directly. They must number width x height,
// as WriteTiff finds its rows by position.
TiffPagePicture G4Page(std::uint32_t width, std::uint32_t height, const std::vector<bool>& black)
{
    TiffPagePicture drawing;
    drawing.width = width;
    drawing.height = height;
    drawing.photometric = PHOTOMETRIC_MINISWHITE;
    drawing.bits = 1;
    drawing.compression = COMPRESSION_CCITTFAX4;
    drawing.values.reserve(black.size());
    for (const bool b : black)
        drawing.values.push_back(b ? 1 : 0);
    return drawing;
}

// Gives only the directory; the strip's bytes are for the caller to pass to RawTiff as a block at
// kRawStripAt. Rows per strip equals the height, which makes it a single strip.
RawIfd StripPage(std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                 std::uint16_t compression, std::uint16_t photometric, std::uint32_t stripBytes)
{
    constexpr std::uint16_t kShort = 3;
    constexpr std::uint16_t kLong = 4;
    return {8,
            {{256, kLong, width},
             {257, kLong, height},
             {258, kShort, bits},
             {259, kShort, compression},
             {262, kShort, photometric},
             {273, kLong, kRawStripAt},
             {277, kShort, 1},
             {278, kLong, height},
             {279, kLong, stripBytes}}};
}

std::string DeflatedTilesPage(std::uint32_t width, std::uint32_t height, std::uint32_t tileWidth,
                              std::uint32_t tileHeight)
{
    constexpr std::uint16_t kShort = 3;
    constexpr std::uint16_t kLong = 4;
    // Partial tiles count as whole ones: 100 x 50 in tiles of 64 x 64 gives 2 x 1 tiles.
    const std::uint32_t tiles = ((width + tileWidth - 1) / tileWidth)
        * ((height + tileHeight - 1) / tileHeight);
    std::string offsets, counts;
    for (std::uint32_t t = 0; t < tiles; ++t) {
        for (int i = 0; i < 4; ++i) {
            // Two arrays of little-endian LONGs, built side by side: tile 0 lies at 512, tile 1 at
            // 552, each 40 bytes long.
            offsets += static_cast<char>((kRawStripAt + 40 * t) >> (8 * i));
            counts += static_cast<char>(40 >> (8 * i));
        }
    }
    // The offsets start here and the lengths follow directly after them. Up to 38 tiles end at
    // 2032, before the tables.
    constexpr std::uint32_t kTables = 2048;
    return RawTiff(8,
                   {{8,
                     {{256, kLong, width},
                      {257, kLong, height},
                      {258, kShort, 8},
                      {259, kShort, COMPRESSION_ADOBE_DEFLATE},
                      {262, kShort, PHOTOMETRIC_MINISBLACK},
                      {277, kShort, 1},
                      {322, kLong, tileWidth},
                      {323, kLong, tileHeight},
                      {324, kLong, kTables, tiles},
                      {325, kLong, kTables + 4 * tiles, tiles}}}},
                   {{kRawStripAt, std::string(40 * tiles, '\0')},
                    {kTables, offsets},
                    {kTables + 4 * tiles, counts}});
}

std::string RawStrip(const std::string& path)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr)
        throw std::runtime_error("cannot open " + path);
    // Sized by the strip's stored length. The raw read leaves the bytes compressed.
    std::string strip(static_cast<std::size_t>(TIFFRawStripSize(tiff, 0)), '\0');
    TIFFReadRawStrip(tiff, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
    TIFFClose(tiff);
    return strip;
}

} // namespace tavo::testing
