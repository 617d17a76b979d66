#pragma once

#include <QImage>
#include <QString>

#include "sheet.h"

namespace tavo::viewer {

// Everything the viewer keeps of one sheet: the loaded picture (its file stays
// open for the zoomed views), the figures and the overview.
struct ViewedSheet {
    QString path;
    SheetPicture picture;
    SheetFigures figures;
    int overviewFactor = 1; // sheet pixels per overview pixel, along each axis
    QImage overview;        // BuildMarkImage of the whole sheet at that factor
};

// Loads, counts and forms the figures exactly as the calculation does (with
// its messages on failure: throws Error), then builds the overview.
ViewedSheet LoadViewedSheet(const QString& path);

} // namespace tavo::viewer
