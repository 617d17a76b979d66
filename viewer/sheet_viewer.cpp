#include "sheet_viewer.h"

#include "default_error_box.h"
#include "sheet_viewer_window.h"
#include "viewed_sheet.h"
#include "wait_cursor.h"

namespace tavo {

void OpenSheetViewer(QWidget* parent, const std::string& path)
{
    OpenSheetViewer(parent, SheetRef{path});
}

void OpenSheetViewer(QWidget* parent, const SheetRef& ref)
{
    Guarded([&] {
        viewer::ViewedSheet sheet;
        {
            // A large scan takes a moment to read: the cursor says so, and is
            // back before any box shows.
            const WaitCursor waiting;
            sheet = viewer::LoadViewedSheet(ref);
        }
        auto* window = new viewer::SheetViewerWindow(std::move(sheet), parent);
        window->show();
    });
}

} // namespace tavo
