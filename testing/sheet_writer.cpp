/*
 * Builds bitmap files in memory, byte by byte, from a black and white mask or from header fields
 * given directly. For a mask, each form has a design that says which stored values are black and
 * which are blank. Every pixel is turned into one of these values, and the rows are then either
 * packed plainly or run-length coded. Both routes end in one raw writer, which lays out the file
 * header, info header, masks, colour table and pixels. The little-endian helpers at the end patch
 * or read fields in bytes that are already built.
 */
#include "testing/sheet_writer.h"

#include <fstream>
#include <stdexcept>

namespace tavo::testing {

namespace {

// Values of the header's compression field. WriteSheet also picks its pixel coder by the two
// run-length ones.
constexpr std::uint32_t kCompressionRle8 = 1;
constexpr std::uint32_t kCompressionRle4 = 2;
constexpr std::uint32_t kCompressionBitfields = 3;

// Low byte first; bits above the sixteenth are dropped, so callers may pass wider values.
void Append16(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Append32(std::string& out, std::uint32_t value)
{
    Append16(out, value & 0xFFFF);
    Append16(out, value >> 16);
}

// Picks one of the choices by position, so that blank pixels vary.
std::uint32_t Pick(const std::vector<std::uint32_t>& choices, std::int32_t x, std::int32_t y)
{
    // The list must not be empty. Six choices at y = 0 give entries 0, 1, 2 for x = 0, 1, 2, while
    // fourteen choices alternate between two entries along a row and rely on y to reach the
    // others.
    return choices[static_cast<std::size_t>(x * 7 + y * 13) % choices.size()];
}

// The stored value of a pixel in each form: a table index or a colour value.
struct FormDesign {
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> palette;
    std::array<std::uint32_t, 4> masks{};
    std::vector<std::uint32_t> blackValues; // alternated by position
    std::vector<std::uint32_t> blankValues;
};

std::vector<std::uint32_t> Greys()
{
    std::vector<std::uint32_t> greys(256);
    for (std::uint32_t i = 0; i < 256; ++i)
        greys[i] = i << 16 | i << 8 | i;
    return greys;
}

// The black and blank lists must not share a value, and each value must decode through the palette
// or masks set beside it, or the written file would no longer match the mask.
FormDesign Design(SheetForm form)
{
    FormDesign d;
    switch (form) {
    case SheetForm::Mono1:
    case SheetForm::Core1:
        d.bitCount = 1;
        d.palette = {0x000000, 0xFFFFFF};
        d.blackValues = {0};
        d.blankValues = {1};
        break;
    case SheetForm::Mono1Inverted:
        d.bitCount = 1;
        d.palette = {0xFFFFFF, 0x000000};
        d.blackValues = {1};
        d.blankValues = {0};
        break;
    case SheetForm::Palette4:
        // Two black entries; near-blacks (0,0,1), (1,1,1), (0,1,0), (1,0,0).
        d.bitCount = 4;
        d.palette = {0xFFFFFF, 0x000001, 0x010101, 0x000000, 0x808080, 0x000100, 0x010000, 0x000000,
                     0xFF0000, 0x00FF00, 0x0000FF, 0x202020, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xC0C0C0};
        d.blackValues = {3, 7};
        d.blankValues = {0, 1, 2, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15};
        break;
    case SheetForm::Gray8:
        d.bitCount = 8;
        d.palette = Greys();
        d.blackValues = {0};
        // Starts at 1 because index 0 is the pure black entry.
        for (std::uint32_t i = 1; i < 256; ++i)
            d.blankValues.push_back(i);
        break;
    case SheetForm::Rgb24:
    case SheetForm::Core24:
        d.bitCount = 24;
        d.blackValues = {0x000000};
        // The near-blacks set the lowest bit of blue, red, green and then all three, so a reader
        // that ignores any one channel would count a blank pixel as black.
        d.blankValues = {0xFFFFFF, 0x000001, 0x010000, 0x000100, 0x010101, 0x808080};
        break;
    case SheetForm::Rgb555: // bit 15 is unused and does not make a pixel blank
        d.bitCount = 16;
        d.blackValues = {0x0000, 0x8000};
        // 0x0001, 0x0020 and 0x0400 are the lowest blue, green and red bits; 0x8001 adds the
        // unused bit to a near-black.
        d.blankValues = {0x7FFF, 0x0001, 0x0400, 0x0020, 0x8001};
        break;
    case SheetForm::Rgb565Bitfields:
        d.bitCount = 16;
        d.compression = kCompressionBitfields;
        d.masks = {0xF800, 0x07E0, 0x001F, 0};
        d.blackValues = {0x0000};
        d.blankValues = {0xFFFF, 0x0001, 0x0020, 0x0800};
        break;
    case SheetForm::Rgb32: // the x byte is set everywhere
        d.bitCount = 32;
        d.blackValues = {0xFF000000};
        d.blankValues = {0xFFFFFFFF, 0xFF000001, 0x00010000, 0xFF000100};
        break;
    case SheetForm::Rgb32Bitfields: // red in the low byte, blue in the third; alpha on top
        d.bitCount = 32;
        d.compression = kCompressionBitfields;
        // In the order red, green, blue, alpha. Under these masks 0x00000001 is the darkest red
        // and 0xFF010000 the darkest blue, while black appears both with full and with zero alpha.
        d.masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
        d.blackValues = {0xFF000000, 0x00000000};
        d.blankValues = {0xFFFFFFFF, 0xFF010000, 0x00000001, 0xFF000100};
        break;
    case SheetForm::Rle8: {
        // White at index 0 (what a viewer shows for unset pixels), two blacks.
        d.bitCount = 8;
        d.compression = kCompressionRle8;
        d.palette = Greys();
        // Greys() puts black at index 0, but the run-length coder leaves index 0 unset as white,
        // so the first entries are replaced.
        d.palette[0] = 0xFFFFFF;
        d.palette[1] = 0x000000;
        d.palette[2] = 0x010101;
        d.palette[3] = 0x000001;
        d.palette[200] = 0x000000;
        d.blackValues = {1, 200};
        d.blankValues = {2, 3, 4, 255};
        break;
    }
    case SheetForm::Rle4:
        d.bitCount = 4;
        d.compression = kCompressionRle4;
        // Eight entries where 4 bits could address sixteen, so WriteSheet states the count in the
        // header.
        d.palette = {0xFFFFFF, 0x000000, 0x010101, 0x000001, 0x000000, 0x808080, 0x010000, 0x000100};
        d.blackValues = {1, 4};
        d.blankValues = {2, 3, 5, 6, 7};
        break;
    }
    return d;
}

// Blank pixels of the run-length forms: mostly white (index 0), with stretches
// of near-blacks, so that runs, literals and skips all occur.
std::uint32_t RunLengthBlank(const FormDesign& d, std::int32_t x, std::int32_t y)
{
    // In row 0, x = 0 to 8 passes this test and x = 9 to 35 is white, long enough for the coder to
    // skip with a delta when something follows.
    if ((x / 9 + y) % 4 != 0)
        return 0;
    // Each nine-pixel stretch starts with three varied values and goes on with six equal ones:
    // with Rle8 in row 0 that is 2, 255, 4, then six times 2, a literal followed by a run.
    return (x / 3) % 3 == 0 ? Pick(d.blankValues, x, y) : d.blankValues[0];
}

std::uint32_t StoredValue(const FormDesign& d, SheetForm form, const Mask& mask, std::int32_t x,
                          std::int32_t y)
{
    const bool black = mask.at(x, y);
    // Black changes index only every five pixels, so that solid areas form runs; picking by single
    // pixel would break them up.
    if (IsRunLengthForm(form))
        return black ? d.blackValues[static_cast<std::size_t>(x / 5 + y) % d.blackValues.size()]
                     : RunLengthBlank(d, x, y);
    return black ? Pick(d.blackValues, x, y) : Pick(d.blankValues, x, y);
}

} // namespace

// Kept by hand: a new form must be added here as well as to the switches.
std::vector<SheetForm> AllSheetForms()
{
    return {SheetForm::Mono1, SheetForm::Mono1Inverted, SheetForm::Palette4, SheetForm::Gray8,
            SheetForm::Rgb24, SheetForm::Rgb555, SheetForm::Rgb565Bitfields, SheetForm::Rgb32,
            SheetForm::Rgb32Bitfields, SheetForm::Rle8, SheetForm::Rle4, SheetForm::Core24,
            SheetForm::Core1};
}

const char* SheetFormName(SheetForm form)
{
    switch (form) {
    case SheetForm::Mono1: return "Mono1";
    case SheetForm::Mono1Inverted: return "Mono1Inverted";
    case SheetForm::Palette4: return "Palette4";
    case SheetForm::Gray8: return "Gray8";
    case SheetForm::Rgb24: return "Rgb24";
    case SheetForm::Rgb555: return "Rgb555";
    case SheetForm::Rgb565Bitfields: return "Rgb565Bitfields";
    case SheetForm::Rgb32: return "Rgb32";
    case SheetForm::Rgb32Bitfields: return "Rgb32Bitfields";
    case SheetForm::Rle8: return "Rle8";
    case SheetForm::Rle4: return "Rle4";
    case SheetForm::Core24: return "Core24";
    case SheetForm::Core1: return "Core1";
    }
    return "?";
}

bool IsRunLengthForm(SheetForm form)
{
    return form == SheetForm::Rle8 || form == SheetForm::Rle4;
}

bool IsCoreForm(SheetForm form)
{
    return form == SheetForm::Core24 || form == SheetForm::Core1;
}

bool HasMasks(SheetForm form)
{
    return form == SheetForm::Rgb565Bitfields || form == SheetForm::Rgb32Bitfields;
}

// Below 8 bits, bitCount must divide 8 and each value must fit in it, since extra bits would spill
// into the neighbouring pixel.
std::string PackRows(const std::vector<std::vector<std::uint32_t>>& rows, int bitCount)
{
    std::string out;
    for (const auto& row : rows) {
        const std::size_t start = out.size();
        if (bitCount < 8) {
            const int perByte = 8 / bitCount;
            for (std::size_t x = 0; x < row.size(); x += static_cast<std::size_t>(perByte)) {
                unsigned byte = 0;
                for (int k = 0; k < perByte; ++k) {
                    const std::uint32_t value = x + static_cast<std::size_t>(k) < row.size() ? row[x + static_cast<std::size_t>(k)] : 0;
                    // The leftmost pixel takes the highest bits: 4-bit indices 3 and 7 become
                    // 0x37. Places past the row's end are zero.
                    byte |= value << (8 - bitCount * (k + 1));
                }
                out.push_back(static_cast<char>(byte));
            }
        } else {
            for (const std::uint32_t value : row)
                for (int k = 0; k < bitCount / 8; ++k)
                    out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
        }
        // Counted from the row's own start: three 24-bit pixels take 9 bytes and get 3 zeros.
        while ((out.size() - start) % 4 != 0)
            out.push_back('\0');
    }
    return out;
}

// Header, masks and table are gathered in info first, because their total length decides where the
// pixels start. Fields are not checked against each other, so contradictory files can be made.
std::string WriteRawSheet(const RawSheet& sheet)
{
    // The core header has 16-bit sizes and no place for compression, colour count or masks, so
    // those fields are ignored.
    const bool core = sheet.infoHeaderSize == 12;
    std::string info;
    Append32(info, sheet.infoHeaderSize);
    if (core) {
        Append16(info, static_cast<std::uint32_t>(sheet.width) & 0xFFFF);
        Append16(info, static_cast<std::uint32_t>(sheet.height) & 0xFFFF);
        Append16(info, sheet.planes);
        Append16(info, sheet.bitCount);
    } else {
        Append32(info, static_cast<std::uint32_t>(sheet.width));
        Append32(info, static_cast<std::uint32_t>(sheet.height));
        Append16(info, sheet.planes);
        Append16(info, sheet.bitCount);
        Append32(info, sheet.compression);
        Append32(info, static_cast<std::uint32_t>(sheet.pixels.size()));
        Append32(info, 23622); // 600 dpi, in pixels per metre
        Append32(info, 23622);
        Append32(info, sheet.colourCount);
        Append32(info, 0);
        // info holds exactly 40 bytes here, so the masks land at file offset 54, as field::kMasks
        // says. The 64-byte OS/2 header has other fields in that place.
        if (sheet.infoHeaderSize >= 52 && sheet.infoHeaderSize != 64) {
            for (int i = 0; i < (sheet.infoHeaderSize >= 56 ? 4 : 3); ++i)
                Append32(info, sheet.masks[static_cast<std::size_t>(i)]);
        }
        if (sheet.infoHeaderSize >= 108 && sheet.infoHeaderSize != 64)
            Append32(info, 0x73524742); // 'sRGB'
        // Zero-fills the rest of a larger header, and cuts the fields short when the stated size
        // is below 40.
        info.resize(sheet.infoHeaderSize, '\0');
        // These masks lie outside the header but before the table, so they move the table and the
        // pixels by 12 or 16 bytes.
        if (sheet.infoHeaderSize == 40 && (sheet.compression == 3 || sheet.compression == 6)) {
            for (int i = 0; i < (sheet.compression == 6 ? 4 : 3); ++i)
                Append32(info, sheet.masks[static_cast<std::size_t>(i)]);
        }
    }
    for (const std::uint32_t colour : sheet.palette) {
        // Stored blue, green, red, then a zero byte except after a core header.
        info.push_back(static_cast<char>(colour & 0xFF));
        info.push_back(static_cast<char>((colour >> 8) & 0xFF));
        info.push_back(static_cast<char>((colour >> 16) & 0xFF));
        if (!core)
            info.push_back('\0');
    }

    // 14 is the file header's length. A 40-byte header with a two-entry table gives 14 + 40 + 8 =
    // 62.
    const std::uint32_t natural = static_cast<std::uint32_t>(14 + info.size());
    const std::uint32_t dataOffset = sheet.dataOffset.value_or(natural);
    std::string file = "BM";
    Append32(file, static_cast<std::uint32_t>(14 + info.size() + sheet.pixels.size()));
    Append32(file, 0);
    Append32(file, dataOffset);
    file += info;
    // A larger offset is honoured with a zero gap; a smaller one is only written in the field, and
    // the pixels still follow the table.
    if (dataOffset > natural)
        file.append(dataOffset - natural, '\0');
    file += sheet.pixels;
    return file;
}

// Needs at least one row, and all rows as long as the first, which alone sets the width. The
// negative height marks the rows as top-down.
std::string Rgb24Sheet(const std::vector<std::vector<std::uint32_t>>& topFirst)
{
    RawSheet sheet;
    sheet.width = static_cast<std::int32_t>(topFirst.front().size());
    sheet.height = -static_cast<std::int32_t>(topFirst.size());
    sheet.bitCount = 24;
    sheet.pixels = PackRows(topFirst, 24);
    return WriteRawSheet(sheet);
}

std::string WriteSheet(const Mask& mask, SheetForm form, const WriteOptions& options)
{
    const FormDesign d = Design(form);
    std::vector<std::vector<std::uint32_t>> rows; // stored order
    for (std::int32_t i = 0; i < mask.height; ++i) {
        // With three rows stored bottom-up, i = 0 takes y = 2.
        const std::int32_t y = options.topDown ? i : mask.height - 1 - i;
        std::vector<std::uint32_t> row(static_cast<std::size_t>(mask.width));
        for (std::int32_t x = 0; x < mask.width; ++x)
            row[static_cast<std::size_t>(x)] = StoredValue(d, form, mask, x, y);
        rows.push_back(std::move(row));
    }

    RawSheet sheet;
    sheet.infoHeaderSize = IsCoreForm(form) ? 12 : options.infoHeaderSize;
    sheet.width = mask.width;
    sheet.height = options.topDown ? -mask.height : mask.height;
    sheet.bitCount = d.bitCount;
    sheet.compression = d.compression;
    sheet.palette = d.palette;
    // Rle4 has 8 entries out of 16 and writes 8. A full table leaves the count at 0, which readers
    // take as the maximum for the bit depth.
    if (d.palette.size() < (std::size_t{1} << d.bitCount))
        sheet.colourCount = static_cast<std::uint32_t>(d.palette.size()); // a short table says so
    sheet.masks = d.masks;
    if (d.compression == kCompressionRle8 || d.compression == kCompressionRle4)
        sheet.pixels = EncodeRunLength(rows, d.bitCount);
    else
        sheet.pixels = PackRows(rows, d.bitCount);
    return WriteRawSheet(sheet);
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the test, so that a failure while flushing buffered bytes is also reported.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// Overwrites in place and never grows the string; at() throws std::out_of_range past the end.
void PutLe16(std::string& bytes, std::size_t at, std::uint16_t value)
{
    bytes.at(at) = static_cast<char>(value & 0xFF);
    bytes.at(at + 1) = static_cast<char>(value >> 8);
}

void PutLe32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    PutLe16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
    PutLe16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

std::uint32_t GetLe32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    // Goes from the highest byte down. The unsigned char cast keeps bytes from 0x80 up from being
    // sign-extended over the other bits.
    for (int k = 3; k >= 0; --k)
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(k)));
    return value;
}

} // namespace tavo::testing
