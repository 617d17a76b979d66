#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavo::testing {

// A black/white picture, rows top to bottom; true = written (pure black).
struct Mask {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<bool> black; // width * height, row-major, top row first

    bool at(std::int32_t x, std::int32_t y) const { return black[std::size_t(y) * width + x]; }
    static Mask Blank(std::int32_t w, std::int32_t h) { return {w, h, std::vector<bool>(std::size_t(w) * h)}; }
};

// The forms a sheet can be written in. Each keeps the mask's black pixels pure
// black and writes the others as non-black (white, or near-black where the form
// allows, so that near-blacks are shown not to count).
enum class SheetForm {
    Mono1,            // 1 bit, table (0,0,0) then (255,255,255)
    Mono1Inverted,    // 1 bit, table (255,255,255) then (0,0,0)
    Palette4,         // 4 bits, 16-entry table
    Gray8,            // 8 bits, 256 greys; blank pixels use (1,1,1) and lighter
    Rgb24,            // 24 bits; blank pixels include (0,0,1)
    Rgb555,           // 16 bits, no masks
    Rgb565Bitfields,  // 16 bits, compression 3
    Rgb32,            // 32 bits, no masks (x channel set)
    Rgb32Bitfields,   // 32 bits, compression 3, alpha set
    Rle8,
    Rle4,
    Core24,           // 12-byte OS/2 header, 24 bits
    Core1,            // 12-byte OS/2 header, 1 bit, 3-byte table entries
};

struct WriteOptions {
    bool topDown = false;          // negative height
    std::uint32_t infoHeaderSize = 40; // 40, 52, 56, 64, 108, 124 for Windows forms
};

std::vector<SheetForm> AllSheetForms();
const char* SheetFormName(SheetForm form);

// The file's bytes.
std::string WriteSheet(const Mask& mask, SheetForm form, const WriteOptions& options = {});

// Writes the bytes to path; throws std::runtime_error when it cannot.
void WriteFile(const std::string& path, const std::string& bytes);

} // namespace tavo::testing
