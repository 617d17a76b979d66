#pragma once

#include <QImage>
#include <QString>

#include <stop_token>

#include "ink_profiles.h"
#include "sheet_ref.h"

#include "sheet.h"

namespace tavo::viewer {

// Everything the viewer keeps of one sheet: the loaded picture (its file stays
// open for the zoomed views), the figures, the overview and where the ink lies.
struct ViewedSheet {
    SheetRef ref; // the file's bytes, and the page of a document
    SheetPicture picture;
    SheetFigures figures;
    int overviewFactor = 1; // sheet pixels per overview pixel, along each axis
    QImage overview;        // BuildMarkImage of the whole sheet at that factor
    InkProfiles profiles;   // the counted pixels per row and per column
};

// Loads the sheet as the calculation does (with its messages on failure:
// throws Error), then views it (ViewLoadedSheet).
ViewedSheet LoadViewedSheet(const SheetRef& ref, const std::stop_token& stop = {});

// Counts the loaded sheet's pixels, forms the figures as the calculation does,
// builds the overview and the ink profiles: all in one visit of the pixels,
// which decodes the file once (an interlaced PNG too). The count is the
// calculation's: the visit gives a pixel as 0 exactly when the count counts
// it, and fails where the count fails. Throws Error with the calculation's
// message (a failed visit asks the count for it), and LoadStopped soon after
// stop is requested.
ViewedSheet ViewLoadedSheet(const SheetRef& ref, const SheetPicture& picture,
                            const std::stop_token& stop = {});

// The sheet as a title shows it: the file's name, and " [pagina k/n]" for a
// page of a document; path: the full path instead of the name.
QString SheetTitle(const SheetRef& ref, bool path = false);

} // namespace tavo::viewer
