#include "viewed_sheet.h"

#include <QByteArray>
#include <QFile>

#include "load_stop.h"
#include "mark_image.h"

namespace tavo::viewer {

ViewedSheet LoadViewedSheet(const SheetRef& ref, const std::stop_token& stop)
{
    ViewedSheet sheet;
    sheet.ref = ref;
    LoadSheet(sheet.picture, ref);
    HandStopToDecoders(sheet.picture, stop);
    const std::int32_t width = sheet.picture.Width();
    const std::int32_t height = sheet.picture.Height();
    const std::int32_t black =
        CountWrittenPixels(sheet.picture, [&stop] { ThrowIfLoadStopped(stop); });
    sheet.figures = FormSheetFigures(black, width, height);
    sheet.overviewFactor = OverviewFactor(width, height);
    sheet.overview = BuildMarkImage(sheet.picture, QRect(0, 0, width, height),
                                    sheet.overviewFactor, stop);
    return sheet;
}

QString SheetTitle(const SheetRef& ref, bool path)
{
    std::string shown = ref.path;
    if (!path)
        shown = shown.substr(shown.find_last_of('/') + 1); // npos + 1 == 0
    return QFile::decodeName(QByteArray::fromStdString(SheetText({shown, ref.page, ref.pages})));
}

} // namespace tavo::viewer
