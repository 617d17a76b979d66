#include "sheet_rows.h"

#include "bmp/bmp_rows.h"
#include "error.h"
#include "error_messages.h"
#include "loaded_picture.h"
#include "png/png_reader.h"
#include "tiff/tiff_reader.h"

namespace tavo {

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
    const auto toSink = [&sink, &region](std::int32_t y, std::span<const std::uint32_t> colours) {
        sink.Colours(region.left, y, colours);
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
