#pragma once

#include <QWidget>

#include "viewed_sheet.h"

class QLabel;

namespace tavo::viewer {

class SheetView;

// The viewer's window: the zoom commands and the legend above the sheet, the
// sheet's size and figures below it. Titled with the file's name.
class SheetViewerWindow : public QWidget {
    Q_OBJECT

public:
    explicit SheetViewerWindow(ViewedSheet sheet, QWidget* parent = nullptr);

    SheetView* View() const { return view_; }

protected:
    // Remembers the window's size and place for the next viewer.
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* CreateCommandBar();
    QLabel* CreateFiguresLine();
    void ShowScale(double scale);

    SheetView* view_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
};

} // namespace tavo::viewer
