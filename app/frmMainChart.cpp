// "Grafico": the main window keeps the sheets of its last completed
// calculation and shows them in the chart window, whose bars open the viewer.
#include <QPointer>

#include "app/frmMainUnit.h"
#include "chart/chart_canvas.h"
#include "chart/chart_window.h"
#include "output/default_error_box.h"
#include "viewer/sheet_viewer.h"

namespace tavo {

void TfrmMain::StoreChartRun(const chart::ChartRun& run)
{
    FChartRun = run;
    ++FChartRuns;
}

// One chart window at a time: "Grafico" brings forward the one that shows the
// last completed calculation, or replaces the one of an earlier calculation.
void TfrmMain::sbutChartClick()
{
    if (FChartWindow != nullptr) {
        if (FChartWindowRun == FChartRuns) {
            FChartWindow->raise();
            FChartWindow->activateWindow();
            return;
        }
        FChartWindow->close(); // deletes itself
    }
    chart::ChartWindow* window = chart::OpenChartWindow(this, FChartRun);
    if (window == nullptr) {
        return; // its failure was shown
    }
    FChartWindow = window;
    FChartWindowRun = FChartRuns;
    connect(window, &chart::ChartWindow::SheetActivated, this, [this, window](int index) {
        Guarded([&] { ChartSheetActivated(window, index); });
    });
}

// The sheet as the chart's run holds it: the list may have changed since.
void TfrmMain::ChartSheetActivated(const chart::ChartWindow* window, int index)
{
    const std::vector<chart::ChartSheet>& sheets = window->Canvas()->Run().sheets;
    if (index < 0 || std::size_t(index) >= sheets.size()) {
        return;
    }
    ViewSheet(sheets[std::size_t(index)].sheet);
}

} // namespace tavo
