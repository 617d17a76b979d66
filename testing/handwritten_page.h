#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavo::testing {

// A page of handwriting as ink levels, one byte a pixel: 0 is pure black, 255
// white paper; the rims of the strokes are dark greys and some pixels inside
// them near-black (1), so only pure black tells the count.
struct InkPage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> ink; // row-major, top row first

    std::uint8_t at(std::int32_t x, std::int32_t y) const
    {
        return ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)
                   + static_cast<std::size_t>(x)];
    }
};

// An A4 page at dpi dots per inch (4960 x 7016 at 600), lines of cursive-like
// writing with dust. The same seed gives the same page on every platform.
InkPage HandwrittenPage(int dpi, std::uint64_t seed = 1);

// An A4 page at 600 dots per inch.
inline constexpr std::int32_t kA4Width600 = 4960;
inline constexpr std::int32_t kA4Height600 = 7016;

// How many of the page's pixels are pure black.
std::int64_t CountBlack(const InkPage& page);

// A cheap hash of a pixel's place, for choices that must not depend on the
// order in which pixels are visited.
inline std::uint32_t PlaceHash(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = x * 0x9E3779B1u ^ (y + seed) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// The forms the page is written in. Each holds the same pure blacks.
enum class PageForm {
    Mono1,      // table (0,0,0) then (255,255,255); only level 0 is black, the rest paper
    Gray8,      // 256 greys, index = level, so near-blacks stay (1,1,1), (2,2,2), ...
    Rgb24,      // level as grey, level 1 spread over (0,0,1), (1,0,0), (1,1,1), ...
    Rle8,       // run-length coded, 256 greys in reverse (index 0 white, 255 black), so
                // only a reader that looks at the table counts right
    Rle8Padded, // as ImageMagick writes: every row coded to its end, paper as runs of
                // white index 201, the last run 3 pixels past the edge
};

const char* PageFormName(PageForm form);

// The BMP file's bytes, its resolution dpi, and how many of its pixels are pure black.
struct PageFile {
    std::string bytes;
    std::int64_t black = 0;
};
PageFile WritePage(const InkPage& page, PageForm form, int dpi = 600);

} // namespace tavo::testing
