#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace tavo::testing {

// A black/white picture, rows top to bottom; true = black (pure black, counted).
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
bool IsRunLengthForm(SheetForm form);
bool IsCoreForm(SheetForm form);   // always the 12-byte header
bool HasMasks(SheetForm form);     // compression 3: not with the 64-byte OS/2 header

// The file's bytes. Blank pixels vary between white and near-blacks; the
// run-length forms leave long white stretches unset (end of line, deltas and an
// early end of bitmap), which reads as blank, and their table has white at index 0.
std::string WriteSheet(const Mask& mask, SheetForm form, const WriteOptions& options = {});

// Writes the bytes to path; throws std::runtime_error when it cannot.
void WriteFile(const std::string& path, const std::string& bytes);

// ---- Lower level, for odd and damaged files ----

// Every field of a bitmap file, written as given.
struct RawSheet {
    std::uint32_t infoHeaderSize = 40; // 12 writes the OS/2 core header
    std::int32_t width = 0;
    std::int32_t height = 0;           // negative: top-down
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::uint32_t colourCount = 0;     // the header's "colours used"
    std::vector<std::uint32_t> palette; // 0xRRGGBB; 3 bytes each after a core header, else 4
    // Red, green, blue, alpha. After a 40-byte header they are written when the
    // compression is 3 (three masks) or 6 (four); larger headers hold them.
    std::array<std::uint32_t, 4> masks{};
    std::string pixels;                 // the pixel data as stored
    std::optional<std::uint32_t> dataOffset; // default: right after the table
};
std::string WriteRawSheet(const RawSheet& sheet);

// Stored rows of plain pixels (bottom row first unless the caller wants
// otherwise): values are indices or little-endian colour values, padded to 4 bytes.
std::string PackRows(const std::vector<std::vector<std::uint32_t>>& rows, int bitCount);

// A top-down 24-bit sheet of the given rows of colours (0xRRGGBB), top row first.
std::string Rgb24Sheet(const std::vector<std::vector<std::uint32_t>>& topFirst);

// Run-length codes (8 or 4 bits per index) for stored rows of indices, bottom
// row first. Index 0 is taken for white: long stretches of it are skipped with
// deltas, and the ends of rows and of the bitmap are left unset.
std::string EncodeRunLength(const std::vector<std::vector<std::uint32_t>>& rows, int bitCount);

// Run-length sheets of the codes given (compression 1 with 8 bits, 2 with 4).
// The plain table is white and black; the four shades add the near-black
// (1,1,1) and black again, so codes can show a near-black index that never
// counts and two indices that both do.
inline const std::vector<std::uint32_t> kWhiteBlack = {0xFFFFFF, 0x000000};
inline const std::vector<std::uint32_t> kFourShades = {0xFFFFFF, 0x000000, 0x010101, 0x000000};
std::string CodedSheet(int bitCount, std::int32_t width, std::int32_t height, std::string codes,
                       const std::vector<std::uint32_t>& palette = kWhiteBlack);

// Bytes from small numbers, for codes and headers written by hand.
std::string Bytes(std::initializer_list<int> values);

// Where the fields sit in a written file (offsets from its start).
namespace field {
inline constexpr std::size_t kFileSize = 2;
inline constexpr std::size_t kDataOffset = 10;
inline constexpr std::size_t kInfoHeaderSize = 14;
inline constexpr std::size_t kWidth = 18;       // Windows headers
inline constexpr std::size_t kHeight = 22;
inline constexpr std::size_t kPlanes = 26;
inline constexpr std::size_t kBitCount = 28;
inline constexpr std::size_t kCompression = 30;
inline constexpr std::size_t kColourCount = 46;
inline constexpr std::size_t kMasks = 54;       // red, green, blue (after or inside the header)
} // namespace field

void PutLe16(std::string& bytes, std::size_t at, std::uint16_t value);
void PutLe32(std::string& bytes, std::size_t at, std::uint32_t value);
std::uint32_t GetLe32(const std::string& bytes, std::size_t at);

} // namespace tavo::testing
