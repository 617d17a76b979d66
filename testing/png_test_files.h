#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// PNG files put together here, from zlib and the chunk layout, so that a test
// can also bend any part of them.
namespace tavo::testing {

struct PngPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colourType = 0; // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int bits = 8;
    bool interlaced = false;
    std::vector<std::array<std::uint8_t, 3>> palette;
    // Samples row by row, samples of a pixel side by side, one value each.
    std::vector<std::uint32_t> values;
};

int PngSamples(int colourType);

// A chunk: length, type, data, CRC.
std::string PngChunk(const std::string& type, const std::string& data);
std::string PngHeaderData(std::uint32_t width, std::uint32_t height, int bits, int colourType,
                          bool interlaced);
// The filtered rows (filter 0), in Adam7 pass order when interlaced, uncompressed.
std::string PngRawRows(const PngPicture& drawing);
std::string ZlibCompress(const std::string& raw);
// The zlib stream of n zero bytes, made quickly for any n (gigabytes of them).
std::string ZerosDeflated(std::uint64_t n);
// The whole file: signature, IHDR, PLTE when given, one IDAT, IEND.
std::string PngBytes(const PngPicture& drawing);

inline constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

} // namespace tavo::testing
