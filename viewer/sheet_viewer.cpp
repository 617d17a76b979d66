/*
 * Builds and shows the viewer window inside Guarded; the path overload wraps the path in a
 * SheetRef and takes the default rule and margins.
 */
#include "viewer/sheet_viewer.h"

#include "output/default_error_box.h"
#include "viewer/sheet_viewer_window.h"

namespace tavo {

void OpenSheetViewer(QWidget* parent, const std::string& path)
{
    OpenSheetViewer(parent, SheetRef{path});
}

viewer::SheetViewerWindow* OpenSheetViewer(QWidget* parent, const SheetRef& ref,
                                           const ThresholdRule& rule, const SheetMargins& margins)
{
    viewer::SheetViewerWindow* opened = nullptr;
    Guarded([&] {
        auto* window = new viewer::SheetViewerWindow(ref, parent, {}, rule, margins);
        window->show();
        // Set after show() returns, so a throw before it leaves null.
        opened = window;
    });
    return opened;
}

} // namespace tavo
