#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "measure/sheet_rows.h"
#include "viewer/sheet_marks.h"

namespace tavo::viewer {

// What one block of pixels shows as.
enum class BlockRule {
    // The marks (sheet_marks.h): counted when any pixel is counted, else dark
    // when any is dark, else the paper tone of the mean colour of its paper
    // (counted and dark pixels taken as white paper there).
    Marks,
    // The mean colour of all its pixels, rounded.
    MeanColour,
};

// Reduces a region of the sheet by factor, as a viewer's images need: each
// block of factor x factor pixels, counted from the region's top left corner
// (the last ones may be cut), becomes one colour 0xRRGGBB. Pixels that hold no
// colour are white paper.
//
// It takes the pixels as VisitSheetPixels tells them. In any order (a sheet
// whose rows come in passes) it keeps a few sums for every block of the
// region, never the pixels: 7 bytes a block of up to 257 pixels, 13 up to
// 2^24 pixels, 25 beyond; the marks of a sheet with no colour but black and
// white keep 1 byte a block. Band by band (the rows of each band of factor rows told
// together, as the region visitor does) it keeps one band's sums. Either way
// a finished band of blocks is handed to `band`, its colours left to right:
// in any order, all at Finish; band by band, as the next band starts.
class BlockGrid final : public SheetPixelSink {
public:
    using BandDone = std::function<void(std::int32_t band, std::span<const std::uint32_t> colours)>;

    // region: inside the sheet, not empty; factor >= 1; marks: which pixels
    // the marks show as counted (BlockRule::Marks only).
    BlockGrid(const SheetRegion& region, std::int32_t factor, BlockRule rule, bool anyOrder,
              BandDone band, MarkRule marks = {});
    ~BlockGrid();
    BlockGrid(const BlockGrid&) = delete;
    BlockGrid& operator=(const BlockGrid&) = delete;

    void Run(std::int32_t x, std::int32_t y, std::uint32_t step, std::uint32_t count,
             std::uint32_t colour) override;
    void Colours(std::int32_t x, std::int32_t y, std::uint32_t step,
                 std::span<const std::uint32_t> colours) override;

    // Hands on the bands not yet handed on that any pixel reached.
    void Finish();

    class Sums;

private:
    std::unique_ptr<Sums> sums_;
};

} // namespace tavo::viewer
