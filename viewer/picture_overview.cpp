#include "viewer/picture_overview.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <exception>
#include <new>
#include <string>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/sheet_rows.h"
#include "viewer/load_stop.h"
#include "viewer/shown_orientation.h"

namespace tavo::viewer {

QImage BuildPictureOverview(const SheetPicture& picture, int factor, const std::stop_token& stop)
{
    factor = std::max(factor, 1);
    const int width = picture.Width();
    const int height = picture.Height();
    if (width <= 0 || height <= 0)
        return {};
    QImage image;
    try {
        image = BlankBlockImage(QRect(0, 0, width, height), factor);
    } catch (const std::bad_alloc&) {
        return {};
    }
    const SheetRegion whole{0, 0, width, height};
    BlockGrid blocks(whole, factor, BlockRule::MeanColour, SheetRowsComeInPasses(picture),
                     IntoImage(image));
    VisitSheetPixels(picture, whole, blocks, stop);
    ThrowIfLoadStopped(stop); // the visit returns early once stop is requested
    blocks.Finish();
    return image;
}

PicturePreviewData LoadPicturePreview(const std::string& path, int longSide,
                                      const std::stop_token& stop)
{
    PicturePreviewData preview;
    if (path.empty())
        return preview;
    try {
        SheetPicture sheet;
        LoadSheet(sheet, path);
        const QSize size(sheet.Width(), sheet.Height());
        try {
            preview.picture = BuildPictureOverview(
                sheet, OverviewFactor(size.width(), size.height(), longSide), stop);
        } catch (const Error& error) {
            // Only a picture without a bitmap (an icon, a metafile) is drawn
            // by Qt; damaged pixels stay unshown, as the count rejects them.
            if (error.Kind() != ErrorKind::NotABitmap)
                throw;
            QImageReader reader(QFile::decodeName(QByteArray::fromStdString(path)));
            reader.setAutoTransform(false);
            preview.picture = reader.read();
        }
        // Upright, as a JPEG's EXIF orientation asks.
        const ShownOrientation orientation(SheetOrientation(sheet), size);
        preview.picture = orientation.Turned(preview.picture);
        if (!preview.picture.isNull())
            preview.sheetSize = orientation.ShownSize();
    } catch (const std::exception&) {
        // Does not load as a picture: nothing to show.
    }
    return preview;
}

} // namespace tavo::viewer
