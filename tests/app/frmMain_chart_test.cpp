// "Grafico" in the main window: enabled with "Dati di targa", the chart of the
// last completed run (single sheets and the pages of a TIFF document), a click
// on a bar opening that sheet in the viewer, in list order and sorted.
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

#include "app/frmMainUnit.h"
#include "app/threshold_picker.h"
#include "chart/chart_canvas.h"
#include "chart/chart_svg.h"
#include "chart/chart_window.h"
#include "testing/chart_runs.h"
#include "testing/main_window_test.h"
#include "testing/main_window_steps.h"
#include "testing/tiff_test_files.h"
#include "viewer/luma_histogram_view.h"
#include "viewer/sheet_viewer_window.h"
#include "viewer/viewed_sheet.h"

using tavo::TfrmMain;
using tavo::chart::ChartBar;
using tavo::chart::ChartCanvas;
using tavo::chart::ChartRun;
using tavo::chart::ChartWindow;
using tavo::chart::testing::Measured;
using tavo::chart::testing::Pooled;
using tavo::testing::Bytes;

namespace {

constexpr int kWidth = 20;
constexpr int kHeight = 10;

// A sheet of kWidth x kHeight whose first `black` pixels are black.
std::vector<bool> Pixels(int black)
{
    return tavo::testing::FirstPixelsBlack(kWidth, kHeight, black).black;
}

void Click(QWidget* widget, QPointF point)
{
    QMouseEvent move(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// Where a click lands on a sheet's bar: its middle, or above a bar of no
// height within its slot.
QPointF OnBar(const ChartCanvas* canvas, int sheet)
{
    for (const ChartBar& bar : canvas->Geometry().bars) {
        if (bar.sheet == sheet) {
            return {bar.rect.center().x(),
                std::min(bar.rect.center().y(), canvas->Geometry().plot.bottom() - 10)};
        }
    }
    qFatal("sheet %d has no bar in sight", sheet);
}

QPointF OnSlot(const ChartCanvas* canvas, int slot)
{
    for (const ChartBar& bar : canvas->Geometry().bars) {
        if (bar.slot == slot) {
            return bar.rect.center();
        }
    }
    qFatal("slot %d has no bar in sight", slot);
}

} // namespace

class TfrmMainChartTest : public tavo::testing::MainWindowTest {
    Q_OBJECT

private slots:
    void graficoIsEnabledWithDatiDiTarga();
    void theChartIsTheLastCompletedRunSheetBySheet();
    void aBarOpensItsSheetInTheViewer();
    void oneChartWindowAtATime();

private:
    // The mixed list: a.bmp, the three pages of lettera.tif, b.bmp.
    void AddMixedList();
    // The chart that "Grafico" opened, shown.
    ChartWindow* OpenChart();
    // The viewer window of the window showing ref, if one is open.
    QWidget* ViewerOf(const tavo::SheetRef& ref);

    // The mixed list's sheets and the chart its run must give.
    std::vector<tavo::SheetRef> sheets_;
    ChartRun expected_;
};

void TfrmMainChartTest::AddMixedList()
{
    // 500 mVoK; the pages 200, 600 and 0 (blank); b the highest, 800.
    const std::string a = Bytes(fixture_.Sheet(QStringLiteral("a.bmp"), kWidth, kHeight, 50));
    const std::string letter = Bytes(fixture_.File(QStringLiteral("lettera.tif")));
    const std::string b = Bytes(fixture_.Sheet(QStringLiteral("b.bmp"), kWidth, kHeight, 80));
    tavo::testing::WriteTiff(letter,
        {tavo::testing::G4Page(kWidth, kHeight, Pixels(20)),
            tavo::testing::G4Page(kWidth, kHeight, Pixels(60)),
            tavo::testing::G4Page(kWidth, kHeight, Pixels(0))});
    fixture_.Window().AddSheetsOneByOne({a, letter, b});
    QCOMPARE(fixture_.Window().lista->topLevelItemCount(), 5);
    sheets_ = {{a}, {letter, 1, 3}, {letter, 2, 3}, {letter, 3, 3}, {b}};
    expected_ = Pooled({
        Measured(1, sheets_[0], kWidth, kHeight, 50),
        Measured(2, sheets_[1], kWidth, kHeight, 20),
        Measured(3, sheets_[2], kWidth, kHeight, 60),
        Measured(4, sheets_[3], kWidth, kHeight, 0),
        Measured(5, sheets_[4], kWidth, kHeight, 80),
    });
}

ChartWindow* TfrmMainChartTest::OpenChart()
{
    fixture_.Window().sbutChart->click();
    const QList<ChartWindow*> charts = fixture_.Window().findChildren<ChartWindow*>();
    if (charts.size() != 1) {
        return nullptr;
    }
    if (!QTest::qWaitForWindowExposed(charts.first())) {
        return nullptr;
    }
    return charts.first();
}

QWidget* TfrmMainChartTest::ViewerOf(const tavo::SheetRef& ref)
{
    for (auto* viewer : fixture_.Window().findChildren<tavo::viewer::SheetViewerWindow*>()) {
        if (viewer->isVisible() && viewer->windowTitle() == tavo::viewer::SheetTitle(ref)) {
            return viewer;
        }
    }
    return nullptr;
}

// Both commands show the last completed run: none before it, none after a
// run that stopped on a sheet, and a later run that stops leaves them be.
void TfrmMainChartTest::graficoIsEnabledWithDatiDiTarga()
{
    TfrmMain& w = fixture_.Window();
    const auto same = [&w](bool enabled) {
        return w.sbut2->isEnabled() == enabled && w.sbutChart->isEnabled() == enabled;
    };
    QVERIFY(same(false));

    const QString gone = fixture_.Sheet(QStringLiteral("rotta.bmp"), kWidth, kHeight, 5);
    AddMixedList();
    w.AddSheetsOneByOne({Bytes(gone)});
    QVERIFY(QFile::remove(gone));
    QVERIFY(fixture_.Calculate());
    QCOMPARE(w.lista->currentItem(), w.lista->topLevelItem(5)); // the run stopped on it
    QVERIFY(same(false));
    w.sbutChart->click(); // disabled: nothing opens
    QVERIFY(w.findChild<ChartWindow*>() == nullptr);

    w.lista->setCurrentItem(w.lista->topLevelItem(5));
    w.SpeedButton2->click();
    QCOMPARE(w.lista->topLevelItemCount(), 5);
    QVERIFY(fixture_.Calculate());
    QVERIFY(same(true));

    // Stopped again, on a sheet that went missing: the last completed run stays.
    QVERIFY(QFile::remove(QString::fromStdString(sheets_[0].path)));
    QVERIFY(fixture_.Calculate());
    QVERIFY(same(true));
    ChartWindow* chart = OpenChart();
    QVERIFY(chart != nullptr);
    QCOMPARE(tavo::chart::ChartSvg(chart->Canvas()->Run(), tavo::chart::ChartMode::Sheets, false),
        tavo::chart::ChartSvg(expected_, tavo::chart::ChartMode::Sheets, false));
}

void TfrmMainChartTest::theChartIsTheLastCompletedRunSheetBySheet()
{
    AddMixedList();
    QVERIFY(fixture_.Calculate());
    ChartWindow* chart = OpenChart();
    QVERIFY(chart != nullptr);
    QCOMPARE(chart->windowTitle(), QStringLiteral("Grafico"));

    // Every sheet in list order, numbered as the report numbers them, with
    // its figures and the pooled lisanza: the chart a run of these sheets makes.
    const ChartRun& run = chart->Canvas()->Run();
    QCOMPARE(run.sheets.size(), std::size_t(5));
    for (std::size_t i = 0; i < run.sheets.size(); ++i) {
        QCOMPARE(run.sheets[i].number, std::int32_t(i + 1));
        QVERIFY(run.sheets[i].sheet == sheets_[i]);
        QVERIFY(run.sheets[i].figures.has_value());
        QCOMPARE(run.sheets[i].figures->MilliDensity, expected_.sheets[i].figures->MilliDensity);
    }
    QVERIFY(run.pooledDensity == expected_.pooledDensity);
    QCOMPARE(tavo::chart::ChartSvg(run, tavo::chart::ChartMode::Sheets, false),
        tavo::chart::ChartSvg(expected_, tavo::chart::ChartMode::Sheets, false));

    // A bar per sheet; the document's pages grouped as one.
    const auto& geometry = chart->Canvas()->Geometry();
    QCOMPARE(geometry.bars.size(), std::size_t(5));
    QCOMPARE(geometry.documents.size(), std::size_t(1));
    QCOMPARE(geometry.documents.front().firstSheet, 1);
    QCOMPARE(geometry.documents.front().lastSheet, 3);
}

// As a double click on its row: the viewer on that sheet, a page of the
// document on that page; sorted, the bar still opens its own sheet; and the
// sheet is the run's, whatever the list holds since.
void TfrmMainChartTest::aBarOpensItsSheetInTheViewer()
{
    TfrmMain& w = fixture_.Window();
    AddMixedList();
    QVERIFY(fixture_.Calculate());
    ChartWindow* chart = OpenChart();
    QVERIFY(chart != nullptr);
    ChartCanvas* canvas = chart->Canvas();

    for (const int sheet : {2, 3, 0}) {
        Click(canvas, OnBar(canvas, sheet));
        QWidget* viewer = ViewerOf(sheets_[std::size_t(sheet)]);
        QVERIFY2(viewer != nullptr, sheets_[std::size_t(sheet)].path.c_str());
        QVERIFY(viewer->parentWidget() == &w);
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        viewer->close();
    }

    auto* sort = chart->findChild<QToolButton*>(QStringLiteral("sort"));
    QVERIFY(sort != nullptr);
    sort->click();
    Click(canvas, OnSlot(canvas, 0)); // the highest: b.bmp
    QVERIFY(ViewerOf(sheets_[4]) != nullptr);
    ViewerOf(sheets_[4])->close();
    Click(canvas, OnSlot(canvas, 1)); // then page 2 of the document
    QVERIFY(ViewerOf(sheets_[2]) != nullptr);
    ViewerOf(sheets_[2])->close();

    w.SpeedButton1->click(); // "Cancella lista"
    QCOMPARE(w.lista->topLevelItemCount(), 0);
    Click(canvas, OnBar(canvas, 1));
    QVERIFY(ViewerOf(sheets_[1]) != nullptr);
    ViewerOf(sheets_[1])->close();

    // Under the threshold now in force, the bar's viewer shows the sheet's
    // histogram at that threshold.
    w.cbsoglia->Choose(tavo::ThresholdRule{tavo::ThresholdRule::Kind::Fixed, 100});
    Click(canvas, OnBar(canvas, 0));
    auto* viewer = qobject_cast<tavo::viewer::SheetViewerWindow*>(ViewerOf(sheets_[0]));
    QVERIFY(viewer != nullptr);
    QVERIFY(QTest::qWaitFor([viewer] { return viewer->View() != nullptr; }, 10000));
    QVERIFY(viewer->Histogram() != nullptr);
    QCOMPARE(viewer->Histogram()->Threshold(), 100);
    viewer->close();
    QVERIFY(fixture_.Shell().events.empty());
}

// "Grafico" again brings the open chart forward; after another run it
// replaces it with that run's chart.
void TfrmMainChartTest::oneChartWindowAtATime()
{
    TfrmMain& w = fixture_.Window();
    AddMixedList();
    QVERIFY(fixture_.Calculate());
    QPointer<ChartWindow> first = OpenChart();
    QVERIFY(first != nullptr);
    QVERIFY(OpenChart() == first);

    w.SpeedButton1->click();
    w.AddSheetsOneByOne({sheets_[4].path});
    QVERIFY(fixture_.Calculate());
    QVERIFY(first != nullptr); // the earlier run's chart stays until asked
    w.sbutChart->click();
    QTRY_VERIFY(first.isNull());
    const QList<ChartWindow*> charts = w.findChildren<ChartWindow*>();
    QCOMPARE(charts.size(), 1);
    QCOMPARE(charts.first()->Canvas()->Run().sheets.size(), std::size_t(1));
    QVERIFY(charts.first()->Canvas()->Run().sheets.front().sheet == sheets_[4]);
}

QTEST_MAIN(TfrmMainChartTest)
#include "frmMain_chart_test.moc"
