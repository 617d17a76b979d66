#include "viewer/block_grid.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "viewer/sheet_marks.h"

namespace tavo::viewer {

// The sums of every block kept: how far each channel falls short of white,
// summed over the pixels that count for the rule, and for the marks the
// classes met. Word holds 255 times a block's pixels.
class BlockGrid::Sums {
public:
    virtual ~Sums() = default;
    virtual void Run(std::int32_t x, std::int32_t y, std::uint32_t step, std::uint32_t count,
                     std::uint32_t colour) = 0;
    virtual void Colours(std::int32_t x, std::int32_t y, std::uint32_t step,
                         std::span<const std::uint32_t> colours) = 0;
    virtual void Finish() = 0;
};

namespace {

constexpr std::uint32_t kCountedBit = 1u << static_cast<unsigned>(MarkClass::Counted);
constexpr std::uint32_t kDarkBit = 1u << static_cast<unsigned>(MarkClass::Dark);

template <typename Word>
class GridSums final : public BlockGrid::Sums {
public:
    GridSums(const SheetRegion& region, std::int32_t factor, BlockRule rule, MarkRule marks,
             bool anyOrder, BlockGrid::BandDone band)
        : region_(region), factor_(factor), rule_(rule), marks_(marks),
          whiteIsPaper_(rule != BlockRule::Marks
                        || (ClassifyColour(0xFFFFFF, marks) == MarkClass::Paper
                            && ClassifyColour(0xFF000000u, marks) == MarkClass::Paper)),
          anyOrder_(anyOrder), done_(std::move(band)),
          columns_(static_cast<std::size_t>((std::int64_t{region.width} + factor - 1) / factor)),
          bands_(static_cast<std::int32_t>((std::int64_t{region.height} + factor - 1) / factor))
    {
        blocks_ = columns_ * static_cast<std::size_t>(anyOrder_ ? bands_ : 1);
        if (rule_ == BlockRule::Marks)
            classes_.assign(blocks_, 0);
        line_.resize(columns_);
    }

    void Run(std::int32_t x, std::int32_t y, std::uint32_t step, std::uint32_t count,
             std::uint32_t colour) override
    {
        const std::size_t first = EnterRow(y);
        if ((colour == 0xFFFFFF || (colour & 0xFF000000u) != 0) && whiteIsPaper_)
            return; // white paper, which no sum needs: the blank part of a row costs nothing
        std::int64_t at = std::int64_t{x} - region_.left;
        while (count > 0) {
            const std::int64_t column = at / factor_;
            const auto inBlock = static_cast<std::uint32_t>(
                std::min<std::int64_t>(count, ((column + 1) * factor_ - at + step - 1) / step));
            Add(first + static_cast<std::size_t>(column), colour, inBlock);
            count -= inBlock;
            at += std::int64_t{inBlock} * step;
        }
    }

    void Colours(std::int32_t x, std::int32_t y, std::uint32_t step,
                 std::span<const std::uint32_t> colours) override
    {
        const std::size_t first = EnterRow(y);
        std::int64_t at = std::int64_t{x} - region_.left;
        // The block is followed as the pixels go, never divided out again:
        // a pass's pixels may lie a block or two apart.
        std::int64_t column = at / factor_;
        std::int64_t blockEnd = (column + 1) * factor_;
        for (const std::uint32_t colour : colours) {
            while (at >= blockEnd) {
                ++column;
                blockEnd += factor_;
            }
            at += step;
            const std::size_t block = first + static_cast<std::size_t>(column);
            // A counted pixel decides the block's marks: the rest cannot change them.
            if (rule_ == BlockRule::Marks && (classes_[block] & kCountedBit) != 0)
                continue;
            Add(block, colour, 1);
        }
    }

    void Finish() override
    {
        if (anyOrder_) {
            for (std::int32_t band = 0; band < bands_; ++band)
                HandOn(band, static_cast<std::size_t>(band) * columns_);
        } else if (band_ >= 0) {
            HandOn(band_, 0);
        }
        band_ = -1;
    }

private:
    // The first block of the row's band.
    std::size_t EnterRow(std::int32_t y)
    {
        const std::int32_t band = (y - region_.top) / factor_;
        if (anyOrder_)
            return static_cast<std::size_t>(band) * columns_;
        if (band != band_) {
            Finish();
            band_ = band;
        }
        return 0;
    }

    void Add(std::size_t block, std::uint32_t colour, std::uint32_t pixels)
    {
        if (rule_ == BlockRule::Marks) {
            if ((colour == 0xFFFFFF || (colour & 0xFF000000u) != 0) && whiteIsPaper_)
                return;
            const MarkClass mark = ClassifyColour(colour, marks_);
            classes_[block] |= static_cast<std::uint8_t>(1u << static_cast<unsigned>(mark));
            if (mark != MarkClass::Paper)
                return; // taken as white paper in the paper's tone
        }
        if ((colour & 0xFF000000u) != 0)
            return; // no colour: white paper
        if (deficits_.empty())
            deficits_.assign(3 * blocks_, 0); // the first colour that is neither black nor white
        Word* deficit = &deficits_[3 * block];
        // Within the Word: pixels is at most the block's.
        deficit[0] = static_cast<Word>(deficit[0] + Word(255 - (colour >> 16 & 0xFF)) * pixels);
        deficit[1] = static_cast<Word>(deficit[1] + Word(255 - (colour >> 8 & 0xFF)) * pixels);
        deficit[2] = static_cast<Word>(deficit[2] + Word(255 - (colour & 0xFF)) * pixels);
    }

    // Hands on a band whose blocks start at first, and clears them.
    void HandOn(std::int32_t band, std::size_t first)
    {
        const std::int64_t bandRows =
            std::min<std::int64_t>(factor_, region_.height - std::int64_t{band} * factor_);
        Word none[3] = {0, 0, 0};
        for (std::size_t column = 0; column < columns_; ++column) {
            const std::int64_t blockColumns = std::min<std::int64_t>(
                factor_, region_.width - static_cast<std::int64_t>(column) * factor_);
            const auto area = static_cast<Word>(blockColumns * bandRows);
            const std::size_t block = first + column;
            Word* deficit = deficits_.empty() ? none : &deficits_[3 * block];
            line_[column] = Shown(block, deficit, area);
            std::fill(deficit, deficit + 3, Word{0});
            if (!classes_.empty())
                classes_[block] = 0;
        }
        done_(band, line_);
    }

    std::uint32_t Shown(std::size_t block, const Word* deficit, Word area) const
    {
        const std::uint64_t pixels = area;
        const std::uint64_t white = 255 * pixels;
        if (rule_ == BlockRule::MeanColour) {
            const auto mean = [&](Word shortOf) {
                return static_cast<std::uint32_t>((white - shortOf + pixels / 2) / pixels);
            };
            return mean(deficit[0]) << 16 | mean(deficit[1]) << 8 | mean(deficit[2]);
        }
        if ((classes_[block] & kCountedBit) != 0)
            return kCountedColour;
        if ((classes_[block] & kDarkBit) != 0)
            return kDarkColour;
        if (deficit[0] == 0 && deficit[1] == 0 && deficit[2] == 0)
            return 0xFFFFFF;
        const auto mean = [&](Word shortOf) { return static_cast<std::uint32_t>((white - shortOf) / pixels); };
        return PaperTone(mean(deficit[0]), mean(deficit[1]), mean(deficit[2]));
    }

    const SheetRegion region_;
    const std::int64_t factor_;
    const BlockRule rule_;
    const MarkRule marks_;
    const bool whiteIsPaper_; // white and no colour add nothing: not counted under the rule
    const bool anyOrder_;
    const BlockGrid::BandDone done_;
    const std::size_t columns_;
    const std::int32_t bands_;
    std::size_t blocks_ = 0;            // the blocks kept: all, or one band's
    // Three a block (red, green, blue), had once a pixel adds to them: for
    // the marks of a black and white sheet, never.
    std::vector<Word> deficits_;
    std::vector<std::uint8_t> classes_; // the marks' classes met, a bit each
    std::vector<std::uint32_t> line_;
    std::int32_t band_ = -1; // band by band: the band being gathered
};

} // namespace

BlockGrid::BlockGrid(const SheetRegion& region, std::int32_t factor, BlockRule rule, bool anyOrder,
                     BandDone band, MarkRule marks)
{
    factor = std::max(factor, 1);
    const std::uint64_t mostArea = static_cast<std::uint64_t>(std::min(factor, region.width))
        * static_cast<std::uint64_t>(std::min(factor, region.height));
    if (255 * mostArea <= std::numeric_limits<std::uint16_t>::max())
        sums_ = std::make_unique<GridSums<std::uint16_t>>(region, factor, rule, marks, anyOrder, std::move(band));
    else if (255 * mostArea <= std::numeric_limits<std::uint32_t>::max())
        sums_ = std::make_unique<GridSums<std::uint32_t>>(region, factor, rule, marks, anyOrder, std::move(band));
    else
        sums_ = std::make_unique<GridSums<std::uint64_t>>(region, factor, rule, marks, anyOrder, std::move(band));
}

BlockGrid::~BlockGrid() = default;

void BlockGrid::Run(std::int32_t x, std::int32_t y, std::uint32_t step, std::uint32_t count,
                    std::uint32_t colour)
{
    sums_->Run(x, y, step, count, colour);
}

void BlockGrid::Colours(std::int32_t x, std::int32_t y, std::uint32_t step,
                        std::span<const std::uint32_t> colours)
{
    sums_->Colours(x, y, step, colours);
}

void BlockGrid::Finish()
{
    sums_->Finish();
}

} // namespace tavo::viewer
