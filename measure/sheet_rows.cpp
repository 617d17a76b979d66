#include "sheet_rows.h"

#include <algorithm>
#include <vector>

#include "bmp/bmp_rows.h"
#include "error.h"
#include "error_messages.h"
#include "loaded_picture.h"
#include "png/png_reader.h"
#include "tiff/tiff_reader.h"

namespace tavo {

namespace {

// A stored row's window for a viewer: stretches of at least kLongStretch pixels
// stored alike go whole as a run (a blank row of any width costs a few word
// compares), the rest as colours. Stretches are looked for every kLongStretch
// columns, so a row without any costs little more than its colours.
constexpr std::uint32_t kLongStretch = 64;

void HandRow(const PackedForm& form, const std::uint8_t* row, std::int32_t y,
             const SheetRegion& region, std::vector<std::uint32_t>& colours, SheetSpanSink& sink)
{
    const auto end =
        static_cast<std::uint32_t>(region.left) + static_cast<std::uint32_t>(region.width);
    std::uint32_t pending = static_cast<std::uint32_t>(region.left); // colours from here on
    const auto flush = [&](std::uint32_t to) {
        if (to == pending)
            return;
        colours.resize(to - pending);
        form.Colours(row, pending, to - pending, colours.data());
        sink.Colours(static_cast<std::int32_t>(pending), y, colours);
        pending = to;
    };
    for (std::uint32_t x = pending; x < end;) {
        const std::uint32_t run = form.SameRun(row, x, end - x);
        if (run >= kLongStretch) {
            flush(x);
            std::uint32_t colour = 0;
            form.Colours(row, x, 1, &colour);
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

} // namespace

void VisitSheetRows(const SheetPicture& picture,
                    const std::function<void(std::int32_t y, std::span<const std::uint32_t> colours)>& visit)
{
    const std::shared_ptr<const LoadedPicture> loaded = SheetPictureAccess::Loaded(picture);
    if (!loaded || loaded->width == 0 || loaded->height == 0)
        return;
    if (loaded->kind == LoadedPicture::Kind::Tiff)
        return tiff::DecodePageRows(*loaded->file, loaded->tiffPage, visit);
    if (loaded->kind == LoadedPicture::Kind::Png)
        return png::DecodePngRows(*loaded->file, loaded->png, visit);
    if (loaded->kind != LoadedPicture::Kind::Bitmap)
        throw Error(messages::kNotABitmap);
    bmp::DecodeRows(*loaded->file, loaded->layout, visit);
}

void VisitSheetRegion(const SheetPicture& picture, const SheetRegion& region, SheetSpanSink& sink)
{
    const std::shared_ptr<const LoadedPicture> loaded = SheetPictureAccess::Loaded(picture);
    if (!loaded || loaded->width == 0 || loaded->height == 0)
        return;
    const RowWindow window{region.left, region.top, region.width, region.height};
    std::vector<std::uint32_t> colours;
    const auto toSink = [&](std::int32_t y, const PackedForm& form, const std::uint8_t* row) {
        HandRow(form, row, y, region, colours, sink);
    };
    if (loaded->kind == LoadedPicture::Kind::Tiff)
        return tiff::DecodePageRegion(*loaded->file, loaded->tiffPage, window, toSink);
    if (loaded->kind == LoadedPicture::Kind::Png)
        return png::DecodePngRegion(*loaded->file, loaded->png, window, toSink);
    if (loaded->kind != LoadedPicture::Kind::Bitmap)
        throw Error(messages::kNotABitmap);
    bmp::DecodeRegion(*loaded->file, loaded->layout, region, sink);
}

} // namespace tavo
