#pragma once

#include <cstdint>
#include <string>
#include <vector>

// JPEG files written here with libjpeg-turbo's encoder, in every form the
// reader meets, and the few changes to their bytes a test needs.
namespace tavo::testing {

enum class JpegSpace { Grey, YCbCr, Rgb, Cmyk, Ycck };

struct JpegPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    JpegSpace space = JpegSpace::YCbCr;
    // The first component's sampling (the others 1 x 1): 2 x 2 is 4:2:0, 2 x
    // 1 4:2:2, 1 x 1 4:4:4. Only YCbCr is subsampled.
    int hSample = 2;
    int vSample = 2;
    int quality = 100;
    bool progressive = false;
    bool arithmetic = false;
    bool separateScans = false; // sequential, one scan a component
    // Progressive grey in 704 scans, every bit of every coefficient alone: a
    // file of more scans than the reader takes.
    bool everyBitScans = false;
    int restartRows = 0;        // a restart marker every so many rows of blocks
    // A JFIF header (not for RGB, CMYK or YCCK, which get Adobe's marker).
    int densityUnit = 0; // 0 ratio only, 1 per inch, 2 per centimetre
    int xDensity = 1;
    int yDensity = 1;
    std::string exif; // an APP1 block as stored after its length, none when empty
    // Samples row by row: 1 a pixel for grey, 3 (R, G, B) for YCbCr and RGB,
    // 4 (C, M, Y, K) for CMYK and YCCK.
    std::vector<std::uint8_t> values;
};

// The whole file. Throws std::runtime_error when the encoder refuses the picture.
std::string JpegBytes(const JpegPicture& drawing);

// A picture of uniform squares and smooth shades, in the colours asked for
// (black squares, and no other pixel black).
JpegPicture JpegSquares(std::uint32_t width, std::uint32_t height, JpegSpace space);

// 37 x 23 squares in each form of coding a reader meets: grey, 4:2:0, RGB,
// progressive, arithmetic (sequential and progressive), restart markers, a
// scan a component.
struct JpegForm {
    const char* name;
    JpegPicture picture;
};
std::vector<JpegForm> JpegForms();

// The offset of the frame header's (SOFn) length field, or npos.
std::size_t JpegFrameHeaderAt(const std::string& bytes);
// The same file with the frame header claiming another size.
std::string WithJpegSize(std::string bytes, std::uint16_t width, std::uint16_t height);

// An EXIF block (the APP1 contents): its first image directory holding the
// given entries, each (tag, type, count, value or offset), in either byte
// order; `extra` follows the directory, at offset 8 + 2 + 12 n + 4 of the
// TIFF structure, for values stored apart.
struct ExifEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint32_t value = 0; // a SHORT is stored in the first two bytes
};
std::string ExifBlock(const std::vector<ExifEntry>& entries, bool bigEndian = false,
                      const std::string& extra = {});

} // namespace tavo::testing
