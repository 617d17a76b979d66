#include "sheet_viewer.h"

#include <new>

#include "default_error_box.h"
#include "error.h"
#include "sheet_viewer_window.h"
#include "viewed_sheet.h"

namespace tavo {

void OpenSheetViewer(QWidget* parent, const QString& path)
{
    viewer::ViewedSheet sheet;
    try {
        sheet = viewer::LoadViewedSheet(path);
    } catch (const Error& error) {
        ShowDefaultError(QString::fromStdString(error.what()));
        return;
    } catch (const std::bad_alloc&) {
        ShowDefaultError(QStringLiteral("Out of memory"));
        return;
    }
    auto* window = new viewer::SheetViewerWindow(std::move(sheet), parent);
    window->show();
}

} // namespace tavo
