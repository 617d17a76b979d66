#include "sample_page.h"

#include <algorithm>
#include <cmath>

#include "sheet_writer.h"

namespace tavo::bench {

namespace {

// A small deterministic generator (64-bit LCG, high bits out).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint32_t Next()
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    int Between(int low, int high) { return low + static_cast<int>(Next() % static_cast<std::uint32_t>(high - low + 1)); }

private:
    std::uint64_t state_;
};

// A pen dot: pure black within the radius, dark greys in a thin ring round it.
void Dot(InkPage& page, double cx, double cy, double radius)
{
    const int reach = static_cast<int>(radius + 2);
    const int x0 = std::max(0, static_cast<int>(cx) - reach), x1 = std::min(page.width - 1, static_cast<int>(cx) + reach);
    const int y0 = std::max(0, static_cast<int>(cy) - reach), y1 = std::min(page.height - 1, static_cast<int>(cy) + reach);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            std::uint8_t& ink = page.ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(page.width) + static_cast<std::size_t>(x)];
            if (d <= radius)
                ink = 0;
            else if (d <= radius + 1.5)
                ink = std::min<std::uint8_t>(ink, static_cast<std::uint8_t>(1 + (d - radius) * 80));
        }
    }
}

} // namespace

InkPage MakeInkPage(std::int32_t width, std::int32_t height)
{
    InkPage page{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))};
    Random random(0x5EED);
    for (std::uint8_t& ink : page.ink)
        ink = static_cast<std::uint8_t>(236 + random.Next() % 20); // paper

    // Lines of words, each word a wavy pen path, scaled to the page.
    const double scale = width / 4960.0;
    const int margin = static_cast<int>(300 * scale);
    const int lineSpacing = std::max(8, static_cast<int>(200 * scale));
    for (int baseline = margin + lineSpacing; baseline < height - margin; baseline += lineSpacing) {
        int x = margin;
        while (x < width - margin) {
            const int wordLength = static_cast<int>(random.Between(150, 600) * scale);
            const double amplitude = random.Between(25, 60) * scale;
            const double wavelength = random.Between(30, 60) * scale;
            const double radius = 3.5 * scale + 0.5;
            const int end = std::min(width - margin, x + wordLength);
            for (double px = x; px < end; px += 0.5) {
                const double py = baseline - amplitude * (0.5 + 0.5 * std::sin(px / wavelength * 6.2832));
                Dot(page, px, py, radius);
            }
            x = end + static_cast<int>(random.Between(60, 120) * scale);
        }
    }
    return page;
}

const char* PageFormName(PageForm form)
{
    switch (form) {
    case PageForm::Mono1: return "1-bit";
    case PageForm::Gray8: return "8-bit";
    case PageForm::Rgb24: return "24-bit";
    case PageForm::Rle8: return "RLE8";
    case PageForm::Rle8Padded: return "RLE8-padded";
    }
    return "?";
}

PageFile WritePage(const InkPage& page, PageForm form)
{
    using testing::RawSheet;
    RawSheet sheet;
    sheet.width = page.width;
    sheet.height = page.height;
    PageFile file;
    std::string& pixels = sheet.pixels;
    const std::size_t width = static_cast<std::size_t>(page.width);

    switch (form) {
    case PageForm::Mono1: {
        sheet.bitCount = 1;
        sheet.palette = {0x000000, 0xFFFFFF};
        const std::size_t stride = (width + 31) / 32 * 4;
        pixels.assign(stride * static_cast<std::size_t>(page.height), '\0');
        for (std::int32_t y = 0; y < page.height; ++y) {
            char* row = pixels.data() + static_cast<std::size_t>(page.height - 1 - y) * stride;
            for (std::int32_t x = 0; x < page.width; ++x) {
                const bool black = page.at(x, y) < 128;
                file.black += black;
                if (!black)
                    row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
            }
        }
        break;
    }
    case PageForm::Gray8: {
        sheet.bitCount = 8;
        for (std::uint32_t i = 0; i < 256; ++i)
            sheet.palette.push_back(i << 16 | i << 8 | i);
        const std::size_t stride = (width + 3) / 4 * 4;
        pixels.assign(stride * static_cast<std::size_t>(page.height), '\0');
        for (std::int32_t y = 0; y < page.height; ++y) {
            char* row = pixels.data() + static_cast<std::size_t>(page.height - 1 - y) * stride;
            for (std::int32_t x = 0; x < page.width; ++x) {
                row[x] = static_cast<char>(page.at(x, y));
                file.black += page.at(x, y) == 0;
            }
        }
        break;
    }
    case PageForm::Rgb24: {
        sheet.bitCount = 24;
        const std::size_t stride = (width * 3 + 3) / 4 * 4;
        pixels.assign(stride * static_cast<std::size_t>(page.height), '\0');
        for (std::int32_t y = 0; y < page.height; ++y) {
            char* row = pixels.data() + static_cast<std::size_t>(page.height - 1 - y) * stride;
            for (std::int32_t x = 0; x < page.width; ++x) {
                const std::uint8_t ink = page.at(x, y);
                // Near-black edge pixels with zero bytes: (0, 0, v) is not black.
                const bool tinted = ink > 0 && ink < 40 && (x + y) % 3 == 0;
                row[3 * x] = static_cast<char>(ink);
                row[3 * x + 1] = static_cast<char>(tinted ? 0 : ink);
                row[3 * x + 2] = static_cast<char>(tinted ? 0 : ink);
                file.black += ink == 0;
            }
        }
        break;
    }
    case PageForm::Rle8:
    case PageForm::Rle8Padded: {
        // Index 0 white (paper, left unset), 1 + v the grey v for ink below 200.
        sheet.bitCount = 8;
        sheet.compression = 1;
        sheet.palette.push_back(0xFFFFFF);
        for (std::uint32_t v = 0; v < 200; ++v)
            sheet.palette.push_back(v << 16 | v << 8 | v);
        const bool padded = form == PageForm::Rle8Padded;
        const std::uint32_t paper = padded ? 201u : 0u;
        if (padded)
            sheet.palette.push_back(0xFFFFFF); // paper that is coded, not left unset
        sheet.colourCount = static_cast<std::uint32_t>(sheet.palette.size());
        std::vector<std::vector<std::uint32_t>> rows(static_cast<std::size_t>(page.height));
        for (std::int32_t y = 0; y < page.height; ++y) {
            std::vector<std::uint32_t>& row = rows[static_cast<std::size_t>(page.height - 1 - y)];
            row.resize(width);
            for (std::int32_t x = 0; x < page.width; ++x) {
                const std::uint8_t ink = page.at(x, y);
                row[static_cast<std::size_t>(x)] = ink < 200 ? 1u + ink : paper;
                file.black += ink == 0;
            }
            if (padded)
                row.resize(width + 3, row.back()); // past the edge: cut, never counted
        }
        pixels = testing::EncodeRunLength(rows, 8);
        break;
    }
    }
    file.bytes = testing::WriteRawSheet(sheet);
    return file;
}

} // namespace tavo::bench
