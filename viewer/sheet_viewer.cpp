#include "sheet_viewer.h"

#include <QApplication>
#include <QCursor>

#include <new>

#include "default_error_box.h"
#include "error.h"
#include "sheet_viewer_window.h"
#include "viewed_sheet.h"

namespace tavo {

void OpenSheetViewer(QWidget* parent, const std::string& path)
{
    OpenSheetViewer(parent, SheetRef{path});
}

void OpenSheetViewer(QWidget* parent, const SheetRef& ref)
{
    viewer::ViewedSheet sheet;
    bool failed = true;
    QString failure;
    // A large scan takes a moment to read: the cursor says so, and is back
    // before any box shows.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        sheet = viewer::LoadViewedSheet(ref);
        failed = false;
    } catch (const Error& error) {
        failure = QString::fromStdString(error.what());
    } catch (const std::bad_alloc&) {
        failure = QStringLiteral("Out of memory");
    }
    QApplication::restoreOverrideCursor();
    if (failed) {
        ShowDefaultError(failure);
        return;
    }
    auto* window = new viewer::SheetViewerWindow(std::move(sheet), parent);
    window->show();
}

} // namespace tavo
