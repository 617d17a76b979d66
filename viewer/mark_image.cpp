#include "mark_image.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sheet_marks.h"
#include "sheet_rows.h"

namespace tavo::viewer {

int OverviewFactor(int width, int height, int longSide)
{
    const int longest = std::max(width, height);
    if (longest <= longSide)
        return 1;
    return (longest + longSide - 1) / longSide;
}

namespace {

// What one pixel of the image has seen of its block so far.
struct Block {
    std::uint8_t classes = 0; // bit (1 << MarkClass) for every class met
    std::uint32_t whitePixels = 0; // paper of 0xFFFFFF, by far the most common: kept apart
    std::uint32_t otherPaperPixels = 0;
    std::uint64_t red = 0; // sums over the other paper pixels
    std::uint64_t green = 0;
    std::uint64_t blue = 0;

    bool HasCounted() const { return (classes & kCountedBit) != 0; }

    void Add(std::uint32_t colour)
    {
        if (colour == 0xFFFFFF || (colour & 0xFF000000u) != 0) {
            ++whitePixels; // pixels that hold no colour are shown as white paper
            return;
        }
        const MarkClass mark = ClassifyColour(colour);
        classes |= static_cast<std::uint8_t>(1u << static_cast<unsigned>(mark));
        if (mark != MarkClass::Paper)
            return;
        ++otherPaperPixels;
        red += colour >> 16 & 0xFF;
        green += colour >> 8 & 0xFF;
        blue += colour & 0xFF;
    }

    std::uint32_t Shown() const
    {
        if (HasCounted())
            return kCountedColour;
        if (classes & kDarkBit)
            return kDarkColour;
        if (otherPaperPixels == 0)
            return 0xFFFFFF;
        const std::uint64_t pixels = std::uint64_t{whitePixels} + otherPaperPixels;
        const std::uint64_t white = std::uint64_t{whitePixels} * 255;
        return PaperTone(static_cast<std::uint32_t>((red + white) / pixels),
                         static_cast<std::uint32_t>((green + white) / pixels),
                         static_cast<std::uint32_t>((blue + white) / pixels));
    }

    static constexpr unsigned kCountedBit = 1u << static_cast<unsigned>(MarkClass::Counted);
    static constexpr unsigned kDarkBit = 1u << static_cast<unsigned>(MarkClass::Dark);
};

// Ends the row visit once the region's last row is done. The visitor offers
// no way to stop early, and the reader's own state unwinds cleanly.
struct RegionDone {};

} // namespace

QImage BuildMarkImage(const SheetPicture& picture, const QRect& region, int factor)
{
    factor = std::max(factor, 1);
    const QRect wanted = region.intersected(QRect(0, 0, picture.Width(), picture.Height()));
    if (wanted.isEmpty())
        return {};

    const int columns = (wanted.width() + factor - 1) / factor;
    const int rows = (wanted.height() + factor - 1) / factor;
    QImage image(columns, rows, QImage::Format_RGB32);
    std::vector<Block> blocks(static_cast<std::size_t>(columns));

    const int left = wanted.left();
    const int top = wanted.top();
    const int bottom = wanted.bottom(); // the last row, inclusive
    const auto visit = [&](std::int32_t y, std::span<const std::uint32_t> colours) {
        if (y < top)
            return;
        const std::uint32_t* row = colours.data() + left;
        for (int column = 0; column < columns; ++column) {
            Block& block = blocks[static_cast<std::size_t>(column)];
            if (block.HasCounted())
                continue; // nothing in the block can change what it shows
            const int first = column * factor;
            const int end = std::min(first + factor, wanted.width());
            for (int x = first; x < end; ++x)
                block.Add(row[x]);
        }
        const bool blockRowEnds = (y - top + 1) % factor == 0 || y == bottom;
        if (!blockRowEnds)
            return;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine((y - top) / factor));
        for (int column = 0; column < columns; ++column) {
            Block& block = blocks[static_cast<std::size_t>(column)];
            line[column] = 0xFF000000u | block.Shown();
            block = Block{};
        }
        if (y == bottom)
            throw RegionDone{};
    };

    try {
        VisitSheetRows(picture, visit);
    } catch (const RegionDone&) {
    }
    return image;
}

} // namespace tavo::viewer
