#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

#include "testing/sheet_writer.h"

class QMimeData;
class QTreeWidget;

namespace tavo {
class ReportBox;
class TfrmMain;
namespace viewer {
class SheetViewerWindow;
}
} // namespace tavo

namespace tavo::testing {

// What a window test does in the main window as its user would, and reads
// back from it.

// A path as the file system's bytes.
std::string Bytes(const QString& path);

// A mask of width x height whose first `black` pixels, row by row from the
// top, are black.
Mask FirstPixelsBlack(int width, int height, std::int64_t black);
// That mask as a sheet in the given form, written at path.
void WriteSheetFile(const QString& path, int width, int height, std::int64_t black,
                    SheetForm form = SheetForm::Rgb24);

// The texts of one column of the list, top to bottom.
QStringList Column(const QTreeWidget* list, int column);
// The report box's lines, and the bytes a saved report of them holds.
QStringList ReportLines(const ReportBox& report);
QByteArray ReportBytes(const ReportBox& report);

// Presses "Calcola" and waits for the run's end; whether it came in time.
bool RunAndWait(TfrmMain& window, int timeoutMs = 60000);

// Drags data onto the list and drops it there; whether the list took it.
bool DropOnList(TfrmMain& window, QMimeData& data);
// Clicks a row of the list.
void ClickRow(TfrmMain& window, int row);
// Selects a row and double clicks it; the viewer that opened on its sheet,
// shown, or none.
viewer::SheetViewerWindow* OpenRow(TfrmMain& window, int row);

} // namespace tavo::testing
