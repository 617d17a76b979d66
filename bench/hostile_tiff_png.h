#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// TIFF and PNG files of a few hundred bytes whose headers claim far more than
// their bytes hold, put together by hand for the hostile-inputs bench.
namespace tavo::bench {

// One directory entry: tag, type (3 SHORT, 4 LONG), count, and the value itself
// (count 1) or the offset of the values.
struct TiffEntry {
    std::uint16_t tag;
    std::uint16_t type;
    std::uint32_t count;
    std::uint32_t value;
};

// A little-endian TIFF of the given directories, chained in order, each at its
// offset, and blocks of bytes at theirs (zero-filled between).
std::string HandMadeTiff(const std::vector<std::pair<std::uint32_t, std::vector<TiffEntry>>>& ifds,
                         const std::vector<std::pair<std::uint32_t, std::string>>& blocks);

// The entries of a bilevel or grey page of one strip at `strip`, `stripBytes` long.
std::vector<TiffEntry> StripPage(std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                                 std::uint16_t compression, std::uint32_t strip,
                                 std::uint32_t stripBytes);

// A PNG of the header given and one IDAT chunk holding `data`.
std::string HandMadePng(std::uint32_t width, std::uint32_t height, int bits, int colourType,
                        bool interlaced, const std::string& data, const std::string& palette = {});

// The first `bytes` bytes of the zlib stream of n zero bytes: a stream that ends early.
std::string ZerosCut(std::size_t n, std::size_t bytes);

} // namespace tavo::bench
