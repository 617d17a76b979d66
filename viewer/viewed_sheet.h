#pragma once

#include <QImage>
#include <QString>

#include <stop_token>

#include "sheet_ref.h"

#include "sheet.h"

namespace tavo::viewer {

// Everything the viewer keeps of one sheet: the loaded picture (its file stays
// open for the zoomed views), the figures and the overview.
struct ViewedSheet {
    SheetRef ref; // the file's bytes, and the page of a document
    SheetPicture picture;
    SheetFigures figures;
    int overviewFactor = 1; // sheet pixels per overview pixel, along each axis
    QImage overview;        // BuildMarkImage of the whole sheet at that factor
};

// Loads, counts and forms the figures exactly as the calculation does (with
// its messages on failure: throws Error), then builds the overview. Throws
// LoadStopped at the next column or row once stop is requested.
ViewedSheet LoadViewedSheet(const SheetRef& ref, const std::stop_token& stop = {});

// The sheet as a title shows it: the file's name, and " [pagina k/n]" for a
// page of a document; path: the full path instead of the name.
QString SheetTitle(const SheetRef& ref, bool path = false);

} // namespace tavo::viewer
