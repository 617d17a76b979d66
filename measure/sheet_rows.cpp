/*
 * Hands out a loaded sheet's pixels as whole rows, as the stretches of a region, or as pixels
 * spaced a step apart. The visitors first fetch the loaded picture, return silently if it is
 * absent or has no pixels, throw if it has pixels but no page, and otherwise let the page's reader
 * drive the callback or sink. VisitSheetPixels asks SheetRowsComeInPasses which way to go:
 * ordinary sheets pass through VisitSheetRegion behind an adapter, while sheets stored in passes
 * are read as stored rows.
 */
#include "measure/sheet_rows.h"

#include <algorithm>
#include <vector>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/loaded_picture.h"
#include "measure/pixels/packed_spans.h"

namespace tavo {

namespace {

// Thrown through a reader that knows no stop of its own, and caught here.
struct Stopped {};

// Stretches of a row, told to a pixel sink as stretches of step 1.
class StepOneSink final : public SheetSpanSink {
public:
    explicit StepOneSink(SheetPixelSink& sink) : sink_(sink) {}

    void Run(std::int32_t x, std::int32_t y, std::uint32_t count, std::uint32_t colour) override
    {
        sink_.Run(x, y, 1, count, colour);
    }

    void Colours(std::int32_t x, std::int32_t y, std::span<const std::uint32_t> colours) override
    {
        sink_.Colours(x, y, 1, colours);
    }

private:
    SheetPixelSink& sink_;
};

std::shared_ptr<const LoadedPicture> WithPixels(const SheetPicture& picture)
{
    std::shared_ptr<const LoadedPicture> loaded = SheetPictureAccess::Loaded(picture);
    // Emptiness is tested before any caller looks at the page, so a picture of zero width or
    // height is a quiet return and not an error.
    if (!loaded || loaded->width == 0 || loaded->height == 0)
        return nullptr;
    return loaded;
}

} // namespace

void VisitSheetRows(const SheetPicture& picture,
                    const std::function<void(std::int32_t y, std::span<const std::uint32_t> colours)>& visit,
                    std::stop_token stop)
{
    const std::shared_ptr<const LoadedPicture> loaded = WithPixels(picture);
    if (!loaded)
        return;
    const auto stoppable = [&](std::int32_t y, std::span<const std::uint32_t> colours) {
        // Tested before each row is handed on, so no row reaches visit once a stop is seen; the
        // throw unwinds the reader, and errors of other types still reach the caller.
        if (stop.stop_requested())
            throw Stopped{};
        visit(y, colours);
    };
    try {
        if (!loaded->page)
            throw Error(messages::kNotABitmap);
        loaded->page->VisitRows(stoppable, stop);
    } catch (const Stopped&) {
    }
}

void VisitSheetRegion(const SheetPicture& picture, const SheetRegion& region, SheetSpanSink& sink,
                      std::stop_token stop)
{
    const std::shared_ptr<const LoadedPicture> loaded = WithPixels(picture);
    if (!loaded)
        return;
    if (!loaded->page)
        throw Error(messages::kNotABitmap);
    loaded->page->VisitRegion(region, sink, stop);
}

int SheetOrientation(const SheetPicture& picture)
{
    const std::shared_ptr<const LoadedPicture> loaded = SheetPictureAccess::Loaded(picture);
    return loaded && loaded->page ? loaded->page->Orientation() : 1;
}

bool SheetRowsComeInPasses(const SheetPicture& picture)
{
    const std::shared_ptr<const LoadedPicture> loaded = SheetPictureAccess::Loaded(picture);
    return loaded && loaded->page && loaded->page->RowsComeInPasses();
}

void VisitSheetPixels(const SheetPicture& picture, const SheetRegion& region,
                      SheetPixelSink& sink, std::stop_token stop)
{
    // A picture without a page also goes this way and gets VisitSheetRegion's return or error, so
    // the code below relies on a page being there.
    if (!SheetRowsComeInPasses(picture)) {
        StepOneSink stepOne(sink);
        return VisitSheetRegion(picture, region, stepOne, stop);
    }
    const std::shared_ptr<const LoadedPicture> loaded = WithPixels(picture);
    if (!loaded)
        return;
    const auto left = static_cast<std::uint32_t>(region.left);
    const auto right = left + static_cast<std::uint32_t>(region.width);
    std::vector<std::uint32_t> colours;
    StepOneSink stepOne(sink);
    PackedSpans spans(region, stepOne);
    loaded->page->VisitStoredRows(
        region,
        [&](std::int32_t y, const PackedForm& form, const std::uint8_t* row, std::uint32_t first,
            std::uint32_t step) {
            // With left 10, first 4 and step 8, the division below gives 13 / 8 = 1 step, so x
            // starts at 12.
            if (step == 1)
                return spans.Hand(y, form, row, 0);
            // The pass's first column in the region, then every step-th.
            std::uint32_t x = first >= left ? first : first + (left - first + step - 1) / step * step;
            while (x < right) {
                // Rounded up, so a last partial step still counts its pixel: from x 12 to right 30
                // by 8 gives 25 / 8 = 3 pixels, at 12, 20 and 28. The cap keeps the buffer to
                // 65536 colours, and wider rows take several turns.
                const auto count = static_cast<std::uint32_t>(
                    std::min<std::uint64_t>((right - x + step - 1) / step, 1u << 16));
                colours.resize(count);
                form.ColoursEvery(row, x, step, count, colours.data());
                sink.Colours(static_cast<std::int32_t>(x), y, step, colours);
                x += count * step;
            }
        },
        stop);
}

} // namespace tavo
