#include "mark_image.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "load_stop.h"
#include "sheet_marks.h"
#include "sheet_rows.h"

namespace tavo::viewer {

int OverviewFactor(int width, int height, int longSide)
{
    const std::int64_t longest = std::max(width, height);
    if (longest <= longSide)
        return 1;
    return static_cast<int>((longest + longSide - 1) / longSide); // no wrap near 2^31
}

namespace {

// What one pixel of the image has seen of its block so far. White paper, by
// far the most common, and pixels that hold no colour are never told: they
// are the block's pixels not seen as anything else.
struct Block {
    std::uint8_t classes = 0; // bit (1 << MarkClass) for every class met
    std::uint64_t otherPaperPixels = 0;
    std::uint64_t red = 0; // sums over the other paper pixels
    std::uint64_t green = 0;
    std::uint64_t blue = 0;

    bool HasCounted() const { return (classes & kCountedBit) != 0; }

    void Add(std::uint32_t colour, std::uint64_t pixels)
    {
        if (colour == 0xFFFFFF || (colour & 0xFF000000u) != 0)
            return; // shown as white paper
        const MarkClass mark = ClassifyColour(colour);
        classes |= static_cast<std::uint8_t>(1u << static_cast<unsigned>(mark));
        if (mark != MarkClass::Paper)
            return;
        otherPaperPixels += pixels;
        red += (colour >> 16 & 0xFF) * pixels;
        green += (colour >> 8 & 0xFF) * pixels;
        blue += (colour & 0xFF) * pixels;
    }

    // area: the block's pixels, at most 2^31 * 2^31 / 2048 (< 2^52), so the
    // sums below stay far from 2^64.
    std::uint32_t Shown(std::uint64_t area) const
    {
        if (HasCounted())
            return kCountedColour;
        if (classes & kDarkBit)
            return kDarkColour;
        if (otherPaperPixels == 0)
            return 0xFFFFFF;
        const std::uint64_t white = (area - otherPaperPixels) * 255;
        return PaperTone(static_cast<std::uint32_t>((red + white) / area),
                         static_cast<std::uint32_t>((green + white) / area),
                         static_cast<std::uint32_t>((blue + white) / area));
    }

    static constexpr unsigned kCountedBit = 1u << static_cast<unsigned>(MarkClass::Counted);
    static constexpr unsigned kDarkBit = 1u << static_cast<unsigned>(MarkClass::Dark);
};

// Gathers the region's stretches into the image, one band of factor rows at a
// time: the stretches come a row at a time, in stored order, so a band is done
// when the first stretch of another comes.
class MarkSink final : public SheetSpanSink {
public:
    MarkSink(const QRect& region, int factor, QImage& image, const std::stop_token& stop)
        : region_(region), factor_(factor), image_(image),
          blocks_(static_cast<std::size_t>(image.width())), stop_(stop)
    {
    }

    void Run(std::int32_t x, std::int32_t y, std::uint32_t count, std::uint32_t colour) override
    {
        EnterRow(y);
        std::int64_t at = x - region_.left();
        const std::int64_t end = at + count;
        while (at < end) {
            const std::int64_t column = at / factor_;
            const std::int64_t blockEnd = std::min(end, (column + 1) * factor_);
            blocks_[static_cast<std::size_t>(column)].Add(colour,
                                                          static_cast<std::uint64_t>(blockEnd - at));
            at = blockEnd;
        }
    }

    void Colours(std::int32_t x, std::int32_t y, std::span<const std::uint32_t> colours) override
    {
        EnterRow(y);
        const std::int64_t first = x - region_.left();
        for (std::size_t i = 0; i < colours.size();) {
            const std::int64_t at = first + static_cast<std::int64_t>(i);
            const std::int64_t column = at / factor_;
            const auto inBlock = static_cast<std::size_t>(std::min<std::int64_t>(
                (column + 1) * factor_ - at, static_cast<std::int64_t>(colours.size() - i)));
            Block& block = blocks_[static_cast<std::size_t>(column)];
            // A counted pixel decides the block: the rest cannot change it.
            for (std::size_t k = i; k < i + inBlock && !block.HasCounted(); ++k)
                block.Add(colours[k], 1);
            i += inBlock;
        }
    }

    // Writes the band under way, if any.
    void Finish()
    {
        if (band_ < 0)
            return;
        const std::int64_t bandRows =
            std::min<std::int64_t>(factor_, region_.height() - std::int64_t{band_} * factor_);
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(band_));
        for (std::size_t column = 0; column < blocks_.size(); ++column) {
            const std::int64_t columns = std::min<std::int64_t>(
                factor_, region_.width() - static_cast<std::int64_t>(column) * factor_);
            const auto area = static_cast<std::uint64_t>(columns * bandRows);
            line[column] = 0xFF000000u | blocks_[column].Shown(area);
            blocks_[column] = Block{};
        }
        band_ = -1;
    }

private:
    // A new row is where a stopped load ends.
    void EnterRow(std::int32_t y)
    {
        if (y == row_)
            return;
        ThrowIfLoadStopped(stop_);
        row_ = y;
        EnterBand(y);
    }

    void EnterBand(std::int32_t y)
    {
        const int band = (y - region_.top()) / factor_;
        if (band == band_)
            return;
        Finish();
        band_ = band;
    }

    const QRect region_;
    const std::int64_t factor_;
    QImage& image_;
    std::vector<Block> blocks_;
    const std::stop_token& stop_;
    int band_ = -1;          // the image row being gathered
    std::int64_t row_ = -1;  // the sheet row of the last stretch
};

} // namespace

QImage BuildMarkImage(const SheetPicture& picture, const QRect& region, int factor,
                      const std::stop_token& stop)
{
    factor = std::max(factor, 1);
    const QRect wanted = region.intersected(QRect(0, 0, picture.Width(), picture.Height()));
    if (wanted.isEmpty())
        return {};

    // In 64 bits: a width near 2^31 plus factor - 1 would wrap.
    const auto columns = static_cast<int>((std::int64_t{wanted.width()} + factor - 1) / factor);
    const auto rows = static_cast<int>((std::int64_t{wanted.height()} + factor - 1) / factor);
    QImage image(columns, rows, QImage::Format_RGB32);
    if (image.isNull())
        throw std::bad_alloc(); // Qt says no to an image it cannot hold
    image.fill(0xFFFFFFFFu); // bands no pixel of which is told are blank paper

    MarkSink sink(wanted, factor, image, stop);
    VisitSheetRegion(picture, {wanted.left(), wanted.top(), wanted.width(), wanted.height()},
                     sink);
    ThrowIfLoadStopped(stop); // also when no stretch came (a blank run-length sheet)
    sink.Finish();
    return image;
}

} // namespace tavo::viewer
