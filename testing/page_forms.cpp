// The handwritten page written as a BMP file in each form, straight from its
// ink levels: a page of 35 million pixels is written in well under a second.
#include <cmath>
#include <cstring>

#include "testing/handwritten_page.h"
#include "testing/sheet_writer.h"

namespace tavo::testing {

namespace {

// Rows lie one after another with no padding, page.width bytes each, row 0 at the top. y must be
// within the page, as nothing is checked here.
const std::uint8_t* RowOf(const InkPage& page, int y)
{
    return page.ink.data() + std::size_t(y) * std::size_t(page.width);
}

// Low byte first, the order BMP uses for its numbers whatever the machine's own.
void Put16(std::string& out, std::uint16_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

void Put32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(char((v >> (8 * i)) & 0xFF));
    }
}

// The 14-byte file header, the 40-byte information header and the colour table.
std::string Headers(const InkPage& page, int dpi, int bitsPerPixel, std::uint32_t compression,
                    const std::vector<std::uint32_t>& table, std::uint32_t imageSize)
{
    // Where the pixels start: 62 with the two entries of the 1-bit form, 1078 with 256 entries, 54
    // with no table.
    const std::uint32_t offset = 14 + 40 + 4 * std::uint32_t(table.size());
    // BMP gives resolution per metre, an inch being 0.0254 m: 300 dpi becomes 11811.
    const std::uint32_t pixelsPerMetre = std::uint32_t(std::lround(dpi / 0.0254));
    std::string out;
    out += "BM";
    // The size of the whole file, so the caller must append exactly imageSize bytes after these
    // headers.
    Put32(out, offset + imageSize);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, std::uint32_t(page.width));
    Put32(out, std::uint32_t(page.height)); // positive: bottom row first
    Put16(out, 1);
    Put16(out, std::uint16_t(bitsPerPixel));
    Put32(out, compression);
    Put32(out, imageSize);
    Put32(out, pixelsPerMetre);
    Put32(out, pixelsPerMetre);
    Put32(out, std::uint32_t(table.size()));
    Put32(out, 0);
    for (std::uint32_t entry : table) {
        Put32(out, entry); // blue, green, red, reserved
    }
    return out;
}

// Repeats the level in the blue, green and red bytes and leaves the reserved one 0: Grey(255) is
// 0x00FFFFFF. A level outside 0 to 255 would spill into the neighbouring bytes.
std::uint32_t Grey(int level)
{
    const auto v = std::uint32_t(level);
    return v | v << 8 | v << 16;
}

// Bytes per stored row, rounded up to a multiple of four as BMP demands: 33 pixels at 1 bit take 8
// bytes, 10 pixels at 24 bits take 32 rather than 30.
std::size_t Stride(int width, int bitsPerPixel)
{
    return (std::size_t(width) * bitsPerPixel + 31) / 32 * 4;
}

// Only level 0 stays black here. Every other level, even the near-black 1, becomes paper.
std::string WriteMono1(const InkPage& page, int dpi)
{
    const std::size_t stride = Stride(page.width, 1);
    std::string file =
        Headers(page, dpi, 1, 0, {Grey(0), Grey(255)}, std::uint32_t(stride * page.height));
    file.reserve(file.size() + stride * std::size_t(page.height));
    std::vector<std::uint8_t> row(stride);
    for (int y = page.height - 1; y >= 0; --y) {
        // The buffer serves every row and bits are only ever set in it, so without this the
        // ink-free pixels of one row would show in the next. It also keeps the padding at zero.
        std::fill(row.begin(), row.end(), 0);
        const std::uint8_t* ink = RowOf(page, y);
        for (int x = 0; x < page.width; ++x) {
            if (ink[x] != 0) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
                row[std::size_t(x) >> 3] |= std::uint8_t(0x80 >> (x & 7)); // index 1: paper
            }
        }
        file.append(reinterpret_cast<const char*>(row.data()), row.size());
    }
    return file;
}

// The colour table maps each index to the same grey, so the ink levels go out unchanged as
// indices.
std::string WriteGray8(const InkPage& page, int dpi)
{
    const std::size_t stride = Stride(page.width, 8);
    std::vector<std::uint32_t> table;
    for (int i = 0; i < 256; ++i) {
        table.push_back(Grey(i));
    }
    std::string file = Headers(page, dpi, 8, 0, table, std::uint32_t(stride * page.height));
    file.reserve(file.size() + stride * std::size_t(page.height));
    std::vector<std::uint8_t> row(stride, 0);
    for (int y = page.height - 1; y >= 0; --y) {
        // Copies only the width; the padding bytes beyond it keep the zeros they were made with.
        std::memcpy(row.data(), RowOf(page, y), std::size_t(page.width));
        file.append(reinterpret_cast<const char*>(row.data()), row.size());
    }
    return file;
}

// Writes each level as an equal grey triple, except level 1, which gets one of the seven tints
// below so that a reader testing for pure black meets pixels that miss it by one step in one, two
// or three channels.
std::string WriteRgb24(const InkPage& page, int dpi)
{
    // Level 1 in seven ways, none of them black: blue, green, red order.
    static constexpr std::uint8_t nearBlack[7][3] = {
        {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    const std::size_t stride = Stride(page.width, 24);
    std::string file = Headers(page, dpi, 24, 0, {}, std::uint32_t(stride * page.height));
    file.reserve(file.size() + stride * std::size_t(page.height));
    std::vector<std::uint8_t> row(stride, 0);
    for (int y = page.height - 1; y >= 0; --y) {
        const std::uint8_t* ink = RowOf(page, y);
        std::uint8_t* out = row.data();
        for (int x = 0; x < page.width; ++x, out += 3) {
            const std::uint8_t level = ink[x];
            if (level == 1) {
                // The tint depends on the pixel's place, which mixes the seven ways over the page.
                const std::uint32_t way = PlaceHash(std::uint32_t(x), std::uint32_t(y), 7) % 7;
                const std::uint8_t* c = nearBlack[way];
                out[0] = c[0];
                out[1] = c[1];
                out[2] = c[2];
            } else {
                out[0] = out[1] = out[2] = level;
            }
        }
        file.append(reinterpret_cast<const char*>(row.data()), row.size());
    }
    return file;
}

// Run-length coding, 8 bits: repeats as (count, index) pairs, other stretches
// of three or more as absolute runs padded to a 16-bit boundary, each row
// closed by an end-of-line and the picture by an end-of-bitmap.
void EncodeRle8Row(const std::uint8_t* index, int width, std::string& out)
{
    // Worked through, the indices 9 9 9 9 4 5 6 become 04 09 for the run, 00 03 04 05 06 00 for
    // the padded literals, then 00 00 for the end of the line.
    int x = 0;
    while (x < width) {
        int run = 1;
        // The count is one byte, so longer repeats are split: 600 equal pixels give runs of 255,
        // 255 and 90.
        while (x + run < width && run < 255 && index[x + run] == index[x]) {
            ++run;
        }
        if (run >= 3) {
            out.push_back(char(run));
            out.push_back(char(index[x]));
            x += run;
            continue;
        }
        // A literal stretch: up to the next repeat of three.
        int end = x;
        // This takes at least one pixel, since a repeat of three at x was already coded as a run
        // above; that is what keeps the outer loop moving. The limit of 255 is again the one-byte
        // count.
        while (end < width && end - x < 255) {
            if (end + 2 < width && index[end] == index[end + 1] && index[end] == index[end + 2]) {
                break;
            }
            ++end;
        }
        const int length = end - x;
        // After a zero byte, the values 0, 1 and 2 mean end of line, end of bitmap and a jump, so
        // a stretch of one or two cannot be an absolute run. Its pixels go out as runs of one: 5 7
        // becomes 01 05 01 07.
        if (length < 3) {
            for (int i = 0; i < length; ++i) {
                out.push_back(1);
                out.push_back(char(index[x + i]));
            }
        } else {
            out.push_back(0);
            out.push_back(char(length));
            out.append(reinterpret_cast<const char*>(index + x), std::size_t(length));
            if (length % 2 != 0) {
                out.push_back(0);
            }
        }
        x = end;
    }
    out.push_back(0);
    out.push_back(0); // end of line
}

// The rows are coded before the headers are built, because the headers need the size of the coded
// data.
std::string WriteRle8(const InkPage& page, int dpi)
{
    std::vector<std::uint32_t> table;
    for (int i = 0; i < 256; ++i) {
        table.push_back(Grey(255 - i)); // black is the last entry
    }
    std::string body;
    // Only a first guess at the coded size; the string grows if the page compresses less well.
    body.reserve(std::size_t(page.width) * page.height / 8);
    std::vector<std::uint8_t> index(std::size_t(page.width));
    for (int y = page.height - 1; y >= 0; --y) {
        const std::uint8_t* ink = RowOf(page, y);
        for (int x = 0; x < page.width; ++x) {
            // Matches the reversed table: ink 0 is stored as index 255, whose entry is Grey(0).
            // Taking the indices for grey levels would turn the page negative.
            index[std::size_t(x)] = std::uint8_t(255 - ink[x]);
        }
        EncodeRle8Row(index.data(), page.width, body);
    }
    body.push_back(0);
    body.push_back(1); // end of bitmap
    return Headers(page, dpi, 8, 1, table, std::uint32_t(body.size())) + body;
}

// As ImageMagick writes run-length pages: index 0 white, 1 + v the grey v for
// ink below 200, 201 white paper that is coded rather than left unset; every
// row runs 3 pixels past the edge, which a reader must cut and never count.
std::string WriteRle8Padded(const InkPage& page)
{
    RawSheet sheet;
    sheet.width = page.width;
    sheet.height = page.height;
    sheet.bitCount = 8;
    sheet.compression = 1;
    sheet.palette.push_back(0xFFFFFF);
    for (std::uint32_t v = 0; v < 200; ++v)
        sheet.palette.push_back(v << 16 | v << 8 | v);
    // One white entry and 200 greys come before it, so the paper's entry lands at 201. Changing
    // the 200 above means changing this index and the test on the ink below.
    const std::uint32_t paper = 201;
    sheet.palette.push_back(0xFFFFFF);
    sheet.colourCount = static_cast<std::uint32_t>(sheet.palette.size());
    const std::size_t width = static_cast<std::size_t>(page.width);
    std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(page.height));
    for (std::int32_t y = 0; y < page.height; ++y) {
        // Rows are filed in reverse, so the page's last row comes first, as in the other forms.
        std::vector<std::uint32_t>& row = rows[static_cast<std::size_t>(page.height - 1 - y)];
        row.resize(width);
        for (std::int32_t x = 0; x < page.width; ++x) {
            const std::uint8_t ink = page.at(x, y);
            // Ink 0 maps to 1 and ink 199 to 200; levels 200 to 255 all become paper.
            row[static_cast<std::size_t>(x)] = ink < 200 ? 1u + ink : paper;
        }
        // The surplus repeats the row's last pixel, so a black pixel at the edge would add three
        // to the count of a reader that does not cut it. The page must be at least one pixel wide
        // for back() to be valid.
        row.resize(width + 3, row.back());
    }
    sheet.pixels = EncodeRunLength(rows, 8);
    return WriteRawSheet(sheet);
}

} // namespace

const char* PageFormName(PageForm form)
{
    switch (form) {
    case PageForm::Mono1: return "1bit";
    case PageForm::Gray8: return "8bit";
    case PageForm::Rgb24: return "24bit";
    case PageForm::Rle8: return "rle8";
    case PageForm::Rle8Padded: return "rle8-padded";
    }
    return "?";
}

// The black count comes from the ink levels, not from the bytes written, so it is the same for
// every form and can be held against what a reader finds. The dpi has no effect on the padded
// run-length form.
PageFile WritePage(const InkPage& page, PageForm form, int dpi)
{
    PageFile file;
    file.black = CountBlack(page);
    switch (form) {
    case PageForm::Mono1: file.bytes = WriteMono1(page, dpi); break;
    case PageForm::Gray8: file.bytes = WriteGray8(page, dpi); break;
    case PageForm::Rgb24: file.bytes = WriteRgb24(page, dpi); break;
    case PageForm::Rle8: file.bytes = WriteRle8(page, dpi); break;
    case PageForm::Rle8Padded: file.bytes = WriteRle8Padded(page); break;
    }
    return file;
}

} // namespace tavo::testing
