#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/sheet_list.h"
#include "chart/chart_run.h"
#include "measure/sheet.h"
#include "measure/text/extended.h"

class QComboBox;
class QFileDialog;
class QFrame;
class QGroupBox;
class QItemSelection;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTimer;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavo {

class CalculationRunner;
namespace chart {
class ChartWindow;
}
class PictureDialog;
class ReportBox;
class MarginsPicker;
class ThresholdPicker;
struct CalculationResult;
namespace testing {
class MainWindowFixture;
}

// The main window: the sheet list, the sheet type, the calculation with its
// report and result, saving, About and Exit.
class TfrmMain final : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Adds each sheet as "Aggiungi ..." adds one chosen file, in order: one
    // that cannot be loaded shows the error box, and the next is still added.
    // The paths are the file system's bytes (the command line's sheets).
    void AddSheetsOneByOne(const std::vector<std::string>& paths);

    // Hides the name-completion popup a file dialog may leave showing when
    // Enter confirmed it: without a window manager nothing else would, and the
    // popup would take the next click.
    static void HideCompletion(QWidget* dialog);

    // Whether a calculation is under way on its worker.
    bool IsCalculating() const { return FRunner != nullptr; }

    PictureDialog* open;
    QGroupBox* GroupBox1;
    QLineEdit* txtimage;
    QLabel* Label1;
    QPushButton* Button1;
    SheetPicture img;
    QLabel* lprog;
    ReportBox* mem;
    QPushButton* BitBtn1;
    QLabel* Label3;
    QFrame* Bevel2;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* lrend;
    QPushButton* BitBtn2;
    QToolButton* sbut;
    QFileDialog* save;
    QPushButton* BitBtn3;
    QLabel* Label7;
    QLabel* lcount;
    QTreeWidget* lista;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    QProgressBar* pbar;
    QLabel* Label2;
    QLabel* Label8;
    QComboBox* cbsorg;
    QLabel* Label9;
    QLabel* lcode;
    QToolButton* sbut2;
    QToolButton* sbutChart; // "Grafico"
    ThresholdPicker* cbsoglia; // "Soglia", beside the sheet type
    MarginsPicker* cbmargini;  // "Margini", beside the threshold

signals:
    // A calculation ended (completed or failed) and the window is back to normal.
    void CalculationFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window tests read what the window keeps to itself.
    friend class testing::MainWindowFixture;

    // Event handlers.
    void Button1Click();
    void BitBtn1Click();
    void sbutClick();
    void BitBtn3Click();
    void listaChange();
    void SpeedButton1Click();
    void listaSelectItem(int row, bool selected);
    void SpeedButton2Click();
    void FormCreate();
    void cbsorgChange();
    void sbut2Click();
    // "Grafico": the chart of the last completed calculation.
    void sbutChartClick();

    // Building the window (frmMainLayout.cpp).
    void CreateControls();
    void PlaceControls();
    void ApplyLook();
    void ConnectHandlers();
    // The controls' places for a window of this size (at least the default).
    void PlaceForSize(QSize size);

    // The list commands' shared part: "Aggiungi ..." and a drop.
    // The paths are the file system's bytes.
    void AddChosenFiles(const std::vector<std::string>& paths);
    void ShowSheetTexts();
    void RemoveListRows(const std::function<void()>& remove);
    void AppendListRows(int from);
    void ReportSelectionChange(const QItemSelection& selected, const QItemSelection& deselected);
    void ListItemEdited(QTreeWidgetItem* item, int column);
    // A double click on a row opens that sheet in the viewer.
    void ListItemOpened(QTreeWidgetItem* item);
    // Opens the viewer of a sheet under the rule in force; a threshold chosen
    // there becomes the window's fixed one.
    void ViewSheet(const SheetRef& sheet);

    // The calculation's end as the window sees it.
    void SetCalculating(bool calculating);
    // Takes the keyboard focus from a command about to be disabled, so that it
    // does not pass on to the next control (a report box that keeps Enter from
    // "Calcola", a path that shows selected).
    void KeepFocusFrom(QWidget* command);
    void StoreResult(const CalculationResult& result);
    void StoreChartRun(const chart::ChartRun& run);
    // A click on a bar of the chart opens its sheet, as a double click on a row does.
    void ChartSheetActivated(const chart::ChartWindow* window, int index);
    void CalculationEnded(bool failed, const QString& message);
    void SetProgressMaximum(int maximum);
    void SetProgressPosition(int position);

    // What the next start takes up again: the window's size and place, the
    // sheet type (the folder is remembered as files are added).
    void RememberForNextStart() const;
    // A run that stopped on a sheet: its row selected and in view, the status
    // naming its number and file.
    void ShowFailedRow(int row);
    // Greys the rows whose file is missing, with a tooltip that says so.
    void ShowMissingFiles();
    void changeEvent(QEvent* event) override;

    // Closing asked for during a run.
    bool ReadyToClose() const;
    void CloseWhenAlone();

    std::int32_t FSelectedIndex = -1;
    std::int32_t FPageCount = 0;
    Extended FDensity = 0;
    Extended FWrittenMpx = 0;
    std::string FSheetCode;
    // The sheets of the last completed calculation, for its chart; the chart
    // window open, and the calculation it shows (FChartRuns counts them).
    chart::ChartRun FChartRun;
    int FChartRuns = 0;
    QPointer<chart::ChartWindow> FChartWindow;
    int FChartWindowRun = 0;
    std::string FThreshold; // the last result's ink rule, named; empty for pure black
    std::string FMargins;   // the last result's margins, named; empty for none
    QList<int> FGreySheets; // the run's sheets (from 1) that looked like grey scans

    SheetList FSheets;
    CalculationRunner* FRunner = nullptr;
    int FPendingProgressMaximum = -1; // a maximum waiting for the first position
    bool FClosing = false;            // "&Esci" was pressed during a run
    QTimer* FCloseTimer = nullptr;
    bool FQuietSelection = false;
    QPointer<QWidget> FFocusBeforeRun; // the command that had the focus, given back after

    // How a control follows a window larger than the default: across, it
    // keeps its place, stretches or keeps to the right edge; down, it keeps
    // to the top, stretches with the list or the report box, or moves down
    // below one of them.
    enum class Across { Left, Stretch, Right };
    enum class Down { Top, Whole, List, BelowList, Report, Bottom };
    struct Place {
        QWidget* control;
        QRect place; // at the default size
        Across across;
        Down down;
    };
    std::vector<Place> FPlaces;
    int FFileColumnWidth = 0;

};

} // namespace tavo
