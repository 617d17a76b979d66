#include "viewed_sheet.h"

#include <QFile>

#include "mark_image.h"

namespace tavo::viewer {

ViewedSheet LoadViewedSheet(const QString& path)
{
    ViewedSheet sheet;
    sheet.path = path;
    LoadSheet(sheet.picture, QFile::encodeName(path).toStdString());
    const std::int32_t width = sheet.picture.Width();
    const std::int32_t height = sheet.picture.Height();
    const std::int32_t black = CountWrittenPixels(sheet.picture, [] {});
    sheet.figures = FormSheetFigures(black, width, height);
    sheet.overviewFactor = OverviewFactor(width, height);
    sheet.overview = BuildMarkImage(sheet.picture, QRect(0, 0, width, height), sheet.overviewFactor);
    return sheet;
}

} // namespace tavo::viewer
