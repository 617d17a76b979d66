#include "sheet_rows.h"

#include "bmp/bmp_rows.h"
#include "error.h"
#include "error_messages.h"
#include "loaded_picture.h"

namespace tavo {

void VisitSheetRows(const SheetPicture& picture,
                    const std::function<void(std::int32_t y, std::span<const std::uint32_t> colours)>& visit)
{
    const std::shared_ptr<const LoadedPicture> loaded = SheetPictureAccess::Loaded(picture);
    if (!loaded || loaded->width == 0 || loaded->height == 0)
        return;
    if (loaded->kind != LoadedPicture::Kind::Bitmap)
        throw Error(messages::kNotABitmap);
    bmp::DecodeRows(*loaded->file, loaded->layout, visit);
}

void VisitSheetRegion(const SheetPicture& picture, const SheetRegion& region, SheetSpanSink& sink)
{
    const std::shared_ptr<const LoadedPicture> loaded = SheetPictureAccess::Loaded(picture);
    if (!loaded || loaded->width == 0 || loaded->height == 0)
        return;
    if (loaded->kind != LoadedPicture::Kind::Bitmap)
        throw Error(messages::kNotABitmap);
    bmp::DecodeRegion(*loaded->file, loaded->layout, region, sink);
}

} // namespace tavo
