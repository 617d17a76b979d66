#pragma once

#include <string>

#include "measure/sheet_margins.h"
#include "measure/sheet_ref.h"
#include "measure/threshold_rule.h"

class QWidget;

namespace tavo {

namespace viewer {
class SheetViewerWindow;
}

// Opens the viewer of the sheet (a file by its bytes, and the page of a
// document; a path alone is its first page): a window of its own (not modal,
// deleted when closed, owned by parent) that shows which pixels the count
// counts. The window opens at once; the sheet is loaded, counted and its
// figures formed as the calculation does, off the window's thread; when that
// fails, the window closes and the default error box shows the calculation's
// message. Never throws.
// The window opens centred on parent's window, wide enough for its figures.
// It may open while a calculation runs: it only reads the file, through a
// picture of its own, and changes nothing the run reads.
// rule: the ink rule in force; under any but pure black the viewer shows the
// sheet's luma histogram and lets the threshold be moved. Gives the window,
// or null when it could not be opened (the failure shown). margins: the
// margins in force, whose region the viewer draws.
viewer::SheetViewerWindow* OpenSheetViewer(QWidget* parent, const SheetRef& sheet,
                                           const ThresholdRule& rule = {},
                                           const SheetMargins& margins = {});
void OpenSheetViewer(QWidget* parent, const std::string& path);

} // namespace tavo
