#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavo::bench {

// A generated handwritten page: ink levels, 0 = pure black ... 255 = white
// paper. Lines of pen strokes, pure black in their core with dark-grey edges;
// paper with light noise. Deterministic for a given size.
struct InkPage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> ink; // row-major, top row first

    std::uint8_t at(std::int32_t x, std::int32_t y) const
    {
        return ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

InkPage MakeInkPage(std::int32_t width, std::int32_t height);

// An A4 page at 600 dots per inch.
inline constexpr std::int32_t kA4Width600 = 4960;
inline constexpr std::int32_t kA4Height600 = 7016;

enum class PageForm {
    Mono1,  // black where the ink is darker than mid-grey
    Gray8,  // 256 greys, the ink level as index
    Rgb24,  // the ink level in each channel; some edge pixels (0, 0, v)
    Rle8,   // clean paper (unset), strokes and their edges as greys
    Rle8Padded, // as ImageMagick writes: every row coded to its end, paper as runs of
                // white index 201, the last run 3 pixels past the edge
};

const char* PageFormName(PageForm form);

// The BMP file's bytes, and how many of its pixels are pure black.
struct PageFile {
    std::string bytes;
    std::int64_t black = 0;
};
PageFile WritePage(const InkPage& page, PageForm form);

} // namespace tavo::bench
