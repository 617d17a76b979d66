#pragma once

#include <QString>

class QWidget;

namespace tavo {

// Opens the viewer of the sheet at path: a window of its own (not modal,
// deleted when closed, owned by parent) that shows which pixels the count
// counts. The sheet is loaded, counted and its figures formed as the
// calculation does; when that fails, the default error box shows the
// calculation's message and no window opens. Never throws.
void OpenSheetViewer(QWidget* parent, const QString& path);

} // namespace tavo
