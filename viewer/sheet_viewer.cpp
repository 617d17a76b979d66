#include "sheet_viewer.h"

#include "default_error_box.h"
#include "sheet_viewer_window.h"

namespace tavo {

void OpenSheetViewer(QWidget* parent, const std::string& path)
{
    OpenSheetViewer(parent, SheetRef{path});
}

void OpenSheetViewer(QWidget* parent, const SheetRef& ref)
{
    Guarded([&] {
        auto* window = new viewer::SheetViewerWindow(ref, parent);
        window->show();
    });
}

} // namespace tavo
