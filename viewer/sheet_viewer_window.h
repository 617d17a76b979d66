#pragma once

#include <QWidget>

#include <functional>
#include <stop_token>

#include "measure/sheet_margins.h"
#include "viewer/background_load.h"
#include "viewer/viewed_sheet.h"

class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace tavo::viewer {

class InkProfileStrip;
class LumaHistogramView;
class SheetView;

// The viewer's window: the zoom commands and the legend above the sheet, the
// sheet's size and figures below it. Titled with the file's name.
//
// It opens at once and loads the sheet off the window's thread, saying
// "Caricamento ..." where the sheet will be, so that a huge scan never holds
// up the program; closing the window stops the load. When the load fails the
// window closes and the default error box shows the calculation's message.
//
// Under an ink threshold (any rule but pure black) the marks count the pixels
// of luma at most the threshold, and beside the sheet stands its luma
// histogram with the threshold marked. Moving the threshold there (or with the
// slider beneath it) changes the legend and the figures at once, from the
// histogram; the marks follow once the sheet is drawn again under it, off the
// window's thread. "Usa questa soglia" hands the threshold to the main window
// (ThresholdChosen).
//
// The region the run measures inside the main window's margins is drawn over
// the sheet, what lies outside it greyed; its edges can be dragged, and
// "Usa questi margini" hands the margins that make the region to the main
// window (MarginsChosen), in the unit of the margins in force: millimetres
// through the sheet's resolution (per cent for a sheet without one), or per
// cent of the sheet's width and height.
class SheetViewerWindow : public QWidget {
    Q_OBJECT

public:
    // How the sheet is loaded: LoadViewedSheet, or a test's stand-in.
    using Loader = std::function<ViewedSheet(const SheetRef&, const std::stop_token&)>;

    // rule: the main window's ink rule; the default loader views the sheet
    // under it (a test's loader decides for itself). margins: the main
    // window's margins, whose region is drawn.
    explicit SheetViewerWindow(const SheetRef& ref, QWidget* parent = nullptr,
                               Loader loader = {}, const ThresholdRule& rule = {},
                               const SheetMargins& margins = {});

    // Null while the sheet loads.
    SheetView* View() const { return view_; }
    bool Loading() const { return loads_.Busy(); }
    // Null under pure black and while the sheet loads.
    LumaHistogramView* Histogram() const { return histogram_; }
    // The marks are being drawn again under a moved threshold.
    bool Remarking() const { return remarks_.Busy(); }

signals:
    // "Usa questa soglia": the threshold shown, to be the window's fixed one.
    void ThresholdChosen(int threshold);
    // "Usa questi margini": the margins that make the region shown.
    void MarginsChosen(const tavo::SheetMargins& margins);

protected:
    // Remembers the window's size and place for the next viewer.
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* CreateCommandBar();
    void ShowSheet(ViewedSheet sheet);
    void Fail(const QString& message);
    void FitFigures();
    void ShowScale(double scale);
    QWidget* CreateThresholdPanel(const pixels::LumaHistogram& histogram, int threshold);
    void ShowLegend(const MarkRule& marks);
    void ShowThreshold(int threshold);
    QWidget* CreateRegionBar();
    void ShowRegion(const QRect& region);

    QVBoxLayout* layout_ = nullptr;
    QWidget* commands_ = nullptr;
    QLabel* loading_ = nullptr;
    SheetView* view_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QLabel* figures_ = nullptr;
    QLabel* legendCounted_ = nullptr;
    QLabel* legendDark_ = nullptr;
    InkProfileStrip* rowProfile_ = nullptr;
    InkProfileStrip* columnProfile_ = nullptr;
    LumaHistogramView* histogram_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* thresholdLabel_ = nullptr;
    SheetMargins margins_;                         // the main window's
    std::optional<SheetResolution> resolution_;    // the sheet's, once loaded
    SheetMargins::Unit unit_ = SheetMargins::Unit::None; // "Usa questi margini" gives
    std::optional<SheetMargins> regionMargins_;    // the margins of the region shown
    QLabel* regionLabel_ = nullptr;
    QPushButton* useMargins_ = nullptr;
    MarkRule shown_; // the rule the legend and the figures line show
    BackgroundLoad remarks_; // the marks drawn again under a moved threshold
    BackgroundLoad loads_;   // last: stopped and waited for before the rest goes
};

} // namespace tavo::viewer
