#pragma once

#include <QWidget>

#include <functional>
#include <stop_token>

#include "background_load.h"
#include "viewed_sheet.h"

class QLabel;
class QVBoxLayout;

namespace tavo::viewer {

class SheetView;

// The viewer's window: the zoom commands and the legend above the sheet, the
// sheet's size and figures below it. Titled with the file's name.
//
// It opens at once and loads the sheet off the window's thread, saying
// "Caricamento ..." where the sheet will be, so that a huge scan never holds
// up the program; closing the window stops the load. When the load fails the
// window closes and the default error box shows the calculation's message.
class SheetViewerWindow : public QWidget {
    Q_OBJECT

public:
    // How the sheet is loaded: LoadViewedSheet, or a test's stand-in.
    using Loader = std::function<ViewedSheet(const SheetRef&, const std::stop_token&)>;

    explicit SheetViewerWindow(const SheetRef& ref, QWidget* parent = nullptr,
                               Loader loader = {});

    // Null while the sheet loads.
    SheetView* View() const { return view_; }
    bool Loading() const { return loads_.Busy(); }

protected:
    // Remembers the window's size and place for the next viewer.
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* CreateCommandBar();
    void ShowSheet(ViewedSheet sheet);
    void Fail(const QString& message);
    void FitFigures();
    void ShowScale(double scale);

    QVBoxLayout* layout_ = nullptr;
    QWidget* commands_ = nullptr;
    QLabel* loading_ = nullptr;
    SheetView* view_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QLabel* figures_ = nullptr;
    BackgroundLoad loads_; // last: stopped and waited for before the rest goes
};

} // namespace tavo::viewer
