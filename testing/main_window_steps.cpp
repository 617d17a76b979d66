/*
 * Drives the main window through real widget events and reads its list and report back as plain
 * texts and bytes. Sheets for it are written from a mask whose leading pixels are black, so the
 * expected count is known beforehand. OpenRow builds on ClickRow, and RunAndWait ties a button
 * press to the window's finished signal.
 */
#include "testing/main_window_steps.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>

#include "app/frmMainUnit.h"
#include "app/report_box.h"
#include "viewer/sheet_viewer_window.h"

namespace tavo::testing {

std::string Bytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Black must lie between 0 and width x height, as fill_n checks no bounds. With 4 x 3 and 6, the
// first row and half the second turn black.
Mask FirstPixelsBlack(int width, int height, std::int64_t black)
{
    Mask mask = Mask::Blank(width, height);
    std::fill_n(mask.black.begin(), black, true);
    return mask;
}

void WriteSheetFile(const QString& path, int width, int height, std::int64_t black, SheetForm form)
{
    WriteFile(Bytes(path), WriteSheet(FirstPixelsBlack(width, height, black), form));
}

QStringList Column(const QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        texts << list->topLevelItem(i)->text(column);
    }
    return texts;
}

QStringList ReportLines(const ReportBox& report)
{
    QStringList lines;
    for (const std::string& line : report.Lines()) {
        lines << QString::fromStdString(line);
    }
    return lines;
}

// Every line ends in CR LF, the last one too: "a" and "b" give 6 bytes, an empty report none.
QByteArray ReportBytes(const ReportBox& report)
{
    QByteArray bytes;
    for (const std::string& line : report.Lines()) {
        bytes += QByteArray::fromStdString(line) + "\r\n";
    }
    return bytes;
}

bool RunAndWait(TfrmMain& window, int timeoutMs)
{
    // Listens before the click, or a signal sent during it would be missed.
    QSignalSpy finished(&window, &TfrmMain::CalculationFinished);
    window.BitBtn1->click();
    // A run without a worker is over before the click returns.
    return finished.count() == 1 || finished.wait(timeoutMs);
}

bool DropOnList(TfrmMain& window, QMimeData& data)
{
    // An item view receives its drag events through the viewport.
    QWidget* target = window.lista->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    // The answer is that of the drag's entry; the drop is sent whatever it was.
    return enter.isAccepted();
}

// The row must exist and be scrolled into view, since the click goes to the centre of its
// rectangle in viewport coordinates.
void ClickRow(TfrmMain& window, int row)
{
    QTreeWidget* list = window.lista;
    const QRect place = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
}

viewer::SheetViewerWindow* OpenRow(TfrmMain& window, int row)
{
    // Viewers open beforehand are remembered, so that only a new one counts as opened by this
    // double click.
    const QList<viewer::SheetViewerWindow*> before =
        window.findChildren<viewer::SheetViewerWindow*>();
    ClickRow(window, row);
    QTreeWidget* list = window.lista;
    const QRect place = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place.center());
    for (viewer::SheetViewerWindow* viewer : window.findChildren<viewer::SheetViewerWindow*>()) {
        if (!before.contains(viewer) && viewer->isVisible()) {
            // A viewer that opened but was not exposed in time also gives null.
            return QTest::qWaitForWindowExposed(viewer) ? viewer : nullptr;
        }
    }
    return nullptr;
}

} // namespace tavo::testing
