#include "measure/sheet_rows.h"

#include <algorithm>
#include <vector>

#include "measure/decoded_sheet.h"
#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/formats/bmp/bmp_region.h"
#include "measure/formats/bmp/bmp_rows.h"
#include "measure/formats/png/png_reader.h"
#include "measure/loaded_picture.h"

namespace tavo {

namespace {

// Thrown through a reader that knows no stop of its own, and caught here.
struct Stopped {};

// A stored row's window for a viewer: stretches of at least kLongStretch pixels
// stored alike go whole as a run (a blank row of any width costs a few word
// compares), the rest as colours. Stretches are looked for every kLongStretch
// columns, so a row without any costs little more than its colours. The row
// holds the pixels from column rowStart on.
constexpr std::uint32_t kLongStretch = 64;

void HandRow(const PackedForm& form, const std::uint8_t* row, std::uint32_t rowStart,
             std::int32_t y, const SheetRegion& region, std::vector<std::uint32_t>& colours,
             SheetSpanSink& sink)
{
    const auto end =
        static_cast<std::uint32_t>(region.left) + static_cast<std::uint32_t>(region.width);
    std::uint32_t pending = static_cast<std::uint32_t>(region.left); // colours from here on
    const auto flush = [&](std::uint32_t to) {
        if (to == pending)
            return;
        colours.resize(to - pending);
        form.Colours(row, pending - rowStart, to - pending, colours.data());
        sink.Colours(static_cast<std::int32_t>(pending), y, colours);
        pending = to;
    };
    for (std::uint32_t x = pending; x < end;) {
        const std::uint32_t run = form.SameRun(row, x - rowStart, end - x);
        if (run >= kLongStretch) {
            flush(x);
            std::uint32_t colour = 0;
            form.Colours(row, x - rowStart, 1, &colour);
            sink.Run(static_cast<std::int32_t>(x), y, run, colour);
            x += run;
            pending = x;
            continue;
        }
        x = std::min(end, (x / kLongStretch + 1) * kLongStretch);
        if (x - pending >= (1u << 16))
            flush(x); // colours a piece at a time, never a whole row's
    }
    flush(end);
}

// Passes a reader's stretches on, until a stop is requested.
class StoppableSink final : public SheetSpanSink {
public:
    StoppableSink(SheetSpanSink& sink, const std::stop_token& stop) : sink_(sink), stop_(stop) {}

    void Run(std::int32_t x, std::int32_t y, std::uint32_t count, std::uint32_t colour) override
    {
        if (stop_.stop_requested())
            throw Stopped{};
        sink_.Run(x, y, count, colour);
    }

    void Colours(std::int32_t x, std::int32_t y, std::span<const std::uint32_t> colours) override
    {
        if (stop_.stop_requested())
            throw Stopped{};
        sink_.Colours(x, y, colours);
    }

private:
    SheetSpanSink& sink_;
    const std::stop_token& stop_;
};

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
        if (stop.stop_requested())
            throw Stopped{};
        visit(y, colours);
    };
    try {
        if (HasDecodedRows(*loaded))
            return DecodeSheetRows(*loaded, stoppable, stop);
        if (loaded->kind != LoadedPicture::Kind::Bitmap)
            throw Error(messages::kNotABitmap);
        bmp::DecodeRows(*loaded->file, loaded->layout, stoppable);
    } catch (const Stopped&) {
    }
}

void VisitSheetRegion(const SheetPicture& picture, const SheetRegion& region, SheetSpanSink& sink,
                      std::stop_token stop)
{
    const std::shared_ptr<const LoadedPicture> loaded = WithPixels(picture);
    if (!loaded)
        return;
    const Region window{region.left, region.top, region.width, region.height};
    std::vector<std::uint32_t> colours;
    const auto toSink = [&](std::int32_t y, const PackedForm& form, const std::uint8_t* row,
                            std::uint32_t rowStart) {
        HandRow(form, row, rowStart, y, region, colours, sink);
    };
    if (HasDecodedRows(*loaded))
        return DecodeSheetRegion(*loaded, window, toSink, stop);
    if (loaded->kind != LoadedPicture::Kind::Bitmap)
        throw Error(messages::kNotABitmap);
    StoppableSink stoppable(sink, stop);
    try {
        bmp::DecodeRegion(*loaded->file, loaded->layout, region, stoppable);
    } catch (const Stopped&) {
    }
}

int SheetOrientation(const SheetPicture& picture)
{
    const std::shared_ptr<const LoadedPicture> loaded = SheetPictureAccess::Loaded(picture);
    return loaded && loaded->kind == LoadedPicture::Kind::Jpeg ? loaded->jpeg.orientation : 1;
}

bool SheetRowsComeInPasses(const SheetPicture& picture)
{
    const std::shared_ptr<const LoadedPicture> loaded = SheetPictureAccess::Loaded(picture);
    return loaded && loaded->kind == LoadedPicture::Kind::Png && loaded->png.interlaced;
}

void VisitSheetPixels(const SheetPicture& picture, const SheetRegion& region,
                      SheetPixelSink& sink, std::stop_token stop)
{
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
    png::DecodePngStoredRows(
        *loaded->file, loaded->png, Region{region.left, region.top, region.width, region.height},
        [&](std::int32_t y, const PackedForm& form, const std::uint8_t* row, std::uint32_t first,
            std::uint32_t step) {
            if (step == 1)
                return HandRow(form, row, 0, y, region, colours, stepOne);
            // The pass's first column in the region, then every step-th.
            std::uint32_t x = first >= left ? first : first + (left - first + step - 1) / step * step;
            while (x < right) {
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
