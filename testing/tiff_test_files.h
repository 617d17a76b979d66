#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pages written with libtiff's own writer, and little-endian TIFF bytes put
// together by hand for what no writer would produce.
namespace tavo::testing {

struct TiffPagePicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t photometric = 1; // MinIsBlack
    std::uint16_t bits = 8;
    std::uint16_t samples = 1;
    std::uint16_t extraSamples = 0; // of the samples, how many are extra (last)
    std::uint16_t extraKind = 2;    // what they hold: 2 alpha, 1 premultiplied alpha, 0 other
    std::uint16_t compression = 1;  // none
    std::uint16_t planar = 1;       // contiguous
    std::uint16_t sampleFormat = 1; // unsigned
    std::uint32_t rowsPerStrip = 0; // 0: the whole page in one strip
    std::uint32_t tileSize = 0;     // square tiles when not 0
    std::uint32_t subfileType = 0;
    std::vector<std::uint16_t> colourMap; // red, green, blue runs of 2^bits
    // Samples row by row, samples of a pixel side by side, one value each.
    // YCbCr in JPEG takes red, green and blue, which libtiff's codec turns
    // into YCbCr (in blocks of 2 x 2) as it writes them.
    std::vector<std::uint32_t> values;
};

// A fax page (bilevel, a 1 bit black, CCITT G4) of width x height pixels, black
// where black says (row by row).
TiffPagePicture G4Page(std::uint32_t width, std::uint32_t height, const std::vector<bool>& black);

// Writes the pages into one file, classic or BigTIFF; returns its bytes too.
std::string WriteTiff(const std::string& path, const std::vector<TiffPagePicture>& pages,
                      bool bigTiff = false);

// One IFD entry of a hand-made file: tag, type (3 SHORT, 4 LONG) and its value;
// with a count above 1, the value is the offset of the values.
struct RawEntry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t value;
    std::uint32_t count = 1;
};

// A classic little-endian TIFF: header, then the given blocks of bytes at
// their offsets (zero-filled between), the IFDs at the given offsets with
// their next-IFD links. Entries are sorted by tag as they are written.
struct RawIfd {
    std::uint32_t offset;
    std::vector<RawEntry> entries;
    std::uint32_t next = 0;
};
std::string RawTiff(std::uint32_t firstIfd, const std::vector<RawIfd>& ifds,
                    const std::vector<std::pair<std::uint32_t, std::string>>& blocks = {});

// Where a hand-made page keeps its one strip.
inline constexpr std::uint32_t kRawStripAt = 512;

// The directory of a hand-made page at offset 8 whose one strip of
// stripBytes is at kRawStripAt.
RawIfd StripPage(std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                 std::uint16_t compression, std::uint16_t photometric, std::uint32_t stripBytes);

// A grey page of width x height in deflated tiles of tileWidth x tileHeight,
// each 40 bytes at kRawStripAt on, their offsets and lengths given once.
std::string DeflatedTilesPage(std::uint32_t width, std::uint32_t height, std::uint32_t tileWidth,
                              std::uint32_t tileHeight);

// The first strip of the first page of the file at path, as stored.
std::string RawStrip(const std::string& path);

} // namespace tavo::testing
