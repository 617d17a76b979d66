#pragma once

#include <QWidget>

#include <memory>

#include "chart/chart_run.h"

class QFileDialog;
class QLabel;
class QPushButton;
class QToolButton;

namespace tavo::chart {

class ChartCanvas;

// "Grafico": a bar per sheet in list order, its height the sheet's lisanza,
// the pooled lisanza across; or the distribution of the sheets' lisanza.
// "Ordina per valore" sorts the bars, "Esporta grafico" writes the chart as
// SVG or PNG. A click on a bar asks, through SheetActivated, for its sheet.
class ChartWindow : public QWidget {
    Q_OBJECT

public:
    explicit ChartWindow(ChartRun run, QWidget* parent = nullptr);

    ChartCanvas* Canvas() const { return canvas_; }
    QFileDialog* ExportDialog() const { return save_; }

public slots:
    // "Esporta grafico": asks for a file name, writes the chart as the name's
    // extension says (".svg" or ".png"; another name gets the extension of
    // the kind chosen in the dialog), announces it and opens it. Every sheet
    // is in the file, as the window shows them (sheets or distribution,
    // sorted or not). Failures end here, in the default error box.
    void ExportChart();

signals:
    // A click on a sheet's bar: its index in the run's sheets (list order).
    void SheetActivated(int index);

private:
    QWidget* CreateCommandBar();
    void ShowViewState();

    ChartCanvas* canvas_ = nullptr;
    QToolButton* sheetsButton_ = nullptr;
    QToolButton* distributionButton_ = nullptr;
    QToolButton* sortButton_ = nullptr;
    QToolButton* showAllButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QLabel* hint_ = nullptr;
    QFileDialog* save_ = nullptr;
    QString fileName_; // the name last confirmed in save_, proposed again
};

// Opens the chart of a run: a window of its own (not modal, deleted when
// closed, owned by parent), centred on parent's window. The caller connects
// SheetActivated, to open the sheet in the viewer. Never throws.
ChartWindow* OpenChartWindow(QWidget* parent, ChartRun run);

} // namespace tavo::chart
