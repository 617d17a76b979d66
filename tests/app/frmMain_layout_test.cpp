// What a user sees of the main window: every control inside it, none over
// another, every text whole, at the default size and larger; the controls'
// order on the window; the room a larger window gives.

#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <map>
#include <utility>

#include "app/frmMainUnit.h"
#include "chart/chart_window.h"
#include "output/frmTargaUnit.h"
#include "testing/main_window_test.h"
#include "testing/main_window_steps.h"
#include "testing/window_layout_checks.h"
#include "viewer/sheet_viewer_window.h"

using tavo::TfrmMain;
using namespace tavo::testing;

class TfrmMainLayoutTest : public MainWindowTest {
    Q_OBJECT

private slots:
    void everyControlShowsWholeAndApart_data();
    void everyControlShowsWholeAndApart();
    void controlsStandInTheirOrder_data();
    void controlsStandInTheirOrder();
    void theWindowGrows();
    void everyTextShowsWhole();
};

namespace {

// The window's size: the default, or larger by so much.
void AddSizes()
{
    QTest::addColumn<QSize>("extra");
    QTest::newRow("default size") << QSize(0, 0);
    QTest::newRow("wider") << QSize(403, 0);
    QTest::newRow("taller") << QSize(0, 105);
    QTest::newRow("larger") << QSize(303, 305);
}

QString Listed(const char* what, const QStringList& found)
{
    return QStringLiteral("%1:\n%2").arg(QLatin1String(what), found.join(QLatin1Char('\n')));
}

} // namespace

void TfrmMainLayoutTest::everyControlShowsWholeAndApart_data()
{
    AddSizes();
}

// Every control lies inside the window, none covers another, and every text
// shows whole at its font: as the window opens, and with the figures and the
// status of a run, at the default size and larger.
void TfrmMainLayoutTest::everyControlShowsWholeAndApart()
{
    QFETCH(QSize, extra);
    TfrmMain& w = fixture_.Window();
    w.resize(w.minimumSize() + extra);
    QCOMPARE(w.size(), w.minimumSize() + extra);
    const auto check = [&w] {
        const std::pair<const char*, QStringList> found[] = {
            {"outside", ControlsOutside(&w)},
            // The efficiency's sign: the subscript L set into the tail of the η.
            {"overlapping", OverlappingControls(&w, {{"Label5", "Label2"}})},
            {"clipped", ClippedTexts(&w)},
        };
        for (const auto& [what, wrong] : found) {
            QVERIFY2(wrong.isEmpty(), qPrintable(Listed(what, wrong)));
        }
    };
    check();
    if (QTest::currentTestFailed()) {
        return;
    }
    fixture_.AddThroughDialog(fixture_.Sheet(QStringLiteral("s.bmp"), 300, 200, 7777));
    QVERIFY(fixture_.Calculate());
    QCOMPARE(w.lprog->text(), QStringLiteral("Finito."));
    check();
}

void TfrmMainLayoutTest::controlsStandInTheirOrder_data()
{
    AddSizes();
}

// How the controls stand to one another, top to bottom and left to right,
// and the edges they line up on: at the default size and larger alike.
void TfrmMainLayoutTest::controlsStandInTheirOrder()
{
    QFETCH(QSize, extra);
    TfrmMain& w = fixture_.Window();
    w.resize(w.minimumSize() + extra);
    const auto at = [&w](const char* name) {
        auto* control = w.findChild<QWidget*>(QLatin1String(name));
        return control != nullptr ? control->geometry() : QRect();
    };
    using Pair = std::pair<const char*, const char*>;
    // A caption over what it names; each row of the window over the next.
    const Pair above[] = {
        {"Label1", "txtimage"},    {"txtimage", "Label7"},   {"Label7", "lista"},
        {"lista", "SpeedButton1"}, {"lista", "cbsoglia"},    {"SpeedButton1", "Label8"},
        {"cbsoglia", "Label9"},    {"Label8", "cbsorg"},     {"Label9", "lcode"},
        {"cbsorg", "lprog"},       {"lcode", "BitBtn1"},     {"lprog", "pbar"},
        {"pbar", "Label3"},        {"BitBtn1", "cbmargini"}, {"Label3", "mem"},
        {"cbmargini", "mem"},      {"mem", "Label4"},        {"Label4", "Label5"},
        {"Label4", "lrend"},       {"lrend", "Bevel2"},      {"sbutChart", "Bevel2"},
        {"Bevel2", "sbut"},        {"Bevel2", "BitBtn2"},
    };
    for (const auto& [upper, lower] : above) {
        QVERIFY2(at(upper).bottom() < at(lower).top(),
                 qPrintable(
                     QStringLiteral("%1 over %2").arg(QLatin1String(upper), QLatin1String(lower))));
    }
    // Side by side in a row, left to right.
    const Pair beside[] = {
        {"txtimage", "Button1"},
        {"Label7", "lcount"},
        {"SpeedButton1", "SpeedButton2"},
        {"SpeedButton2", "cbsoglia"},
        {"Label8", "Label9"},
        {"cbsorg", "lcode"},
        {"pbar", "BitBtn1"},
        {"Label3", "cbmargini"},
        {"Label5", "Label6"},
        {"Label2", "Label6"},
        {"Label6", "lrend"},
        {"lrend", "sbutChart"},
        {"sbut", "sbut2"},
        {"sbut2", "BitBtn3"},
        {"BitBtn3", "BitBtn2"},
    };
    for (const auto& [left, right] : beside) {
        const QRect a = at(left);
        const QRect b = at(right);
        QVERIFY2(a.right() < b.left() && a.top() <= b.bottom() && b.top() <= a.bottom(),
                 qPrintable(QStringLiteral("%1 left of %2")
                                .arg(QLatin1String(left), QLatin1String(right))));
    }
    // The edges they line up on: the left margin, the right one (of the list
    // and the commands at its right), the chart's button over "&Esci", the
    // row of commands under the list and the row at the foot.
    const auto same = [&](auto edge, std::initializer_list<const char*> names) {
        QStringList off;
        for (const char* name : names) {
            if (edge(at(name)) != edge(at(*names.begin()))) {
                off << QLatin1String(name);
            }
        }
        return off;
    };
    const auto left = [](const QRect& r) { return r.left(); };
    const auto right = [](const QRect& r) { return r.right(); };
    const auto top = [](const QRect& r) { return r.top(); };
    const QStringList off = same(left,
                                 {"Label1", "txtimage", "Label7", "lista", "Label8", "cbsorg",
                                  "lprog", "pbar", "Label3", "mem", "Label4", "Bevel2"})
        + same(right, {"lista", "Button1", "cbsoglia", "BitBtn1", "cbmargini", "mem", "Bevel2"})
        + same(right, {"sbutChart", "BitBtn2"})
        + same(top, {"SpeedButton1", "SpeedButton2", "cbsoglia"})
        + same(top, {"sbut", "sbut2", "BitBtn3", "BitBtn2"});
    QVERIFY2(off.isEmpty(), qPrintable(off.join(QLatin1Char(' '))));
}

// A larger window gives the extra room to the list and the report box; every
// other control keeps its place against its neighbours; back at the default
// size every control is where it was.
void TfrmMainLayoutTest::theWindowGrows()
{
    TfrmMain& w = fixture_.Window();
    const auto places = [&w] {
        std::map<QString, QRect> at;
        for (QWidget* control : w.GroupBox1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            at[control->objectName()] = control->geometry();
        }
        at[QStringLiteral("GroupBox1")] = w.GroupBox1->geometry();
        return at;
    };
    const std::map<QString, QRect> before = places();
    const int fileColumn = w.lista->header()->sectionSize(1);

    const int wider = 303;
    const int taller = 305; // an odd extra: the list takes 152, the report box 153
    w.resize(397 + wider, 495 + taller);
    QCOMPARE(w.size(), QSize(397 + wider, 495 + taller));
    std::map<QString, QRect> after = places();
    const auto moved = [&](const char* name) {
        const QRect a = before.at(QLatin1String(name));
        const QRect b = after.at(QLatin1String(name));
        return QPoint(b.x() - a.x(), b.y() - a.y());
    };
    const auto grown = [&](const char* name) {
        const QRect a = before.at(QLatin1String(name));
        const QRect b = after.at(QLatin1String(name));
        return QSize(b.width() - a.width(), b.height() - a.height());
    };
    QCOMPARE(grown("GroupBox1"), QSize(wider, taller));
    QCOMPARE(grown("lista"), QSize(wider, 152));
    QCOMPARE(grown("mem"), QSize(wider, 153));
    QCOMPARE(moved("mem"), QPoint(0, 152));
    QCOMPARE(w.lista->header()->sectionSize(1), fileColumn + wider);
    // The top row: the path stretches, "Aggiungi ..." keeps to the right edge.
    QCOMPARE(moved("txtimage"), QPoint(0, 0));
    QCOMPARE(grown("txtimage"), QSize(wider, 0));
    QCOMPARE(moved("Button1"), QPoint(wider, 0));
    // Between the list and the report box: moved down with the list's bottom;
    // the wide ones stretch, those at the right keep to it.
    for (const char* name : {"SpeedButton1", "SpeedButton2", "Label8", "Label3"}) {
        QCOMPARE(moved(name), QPoint(0, 152));
    }
    for (const char* name : {"cbsorg", "pbar", "lprog"}) {
        QCOMPARE(moved(name), QPoint(0, 152));
        QCOMPARE(grown(name).width(), wider);
    }
    for (const char* name : {"Label9", "lcode", "BitBtn1"}) {
        QCOMPARE(moved(name), QPoint(wider, 152));
    }
    // Below the report box: down at the bottom, the buttons at the right.
    for (const char* name : {"Label4", "Label5", "Label2", "Label6", "lrend", "sbut", "sbut2"}) {
        QCOMPARE(moved(name), QPoint(0, taller));
    }
    for (const char* name : {"BitBtn3", "BitBtn2", "sbutChart"}) {
        QCOMPARE(moved(name), QPoint(wider, taller));
    }
    QCOMPARE(grown("Bevel2"), QSize(wider, 0));

    // Maximised, then back: at the default size every control is where it was.
    w.showMaximized();
    QTRY_VERIFY(w.isMaximized());
    w.showNormal();
    w.resize(397, 495);
    QCOMPARE(places(), before);
    QCOMPARE(w.lista->header()->sectionSize(1), fileColumn);
    // It never shrinks below the default.
    w.resize(300, 300);
    QCOMPARE(w.size(), QSize(397, 495));
}

// Every text of every window shows whole at its default size, under the
// fonts the tests use: labels, buttons, the list's rows (an underscore sits
// low in a row), the viewer's legend and figures, the nameplate.
void TfrmMainLayoutTest::everyTextShowsWhole()
{
    TfrmMain& w = fixture_.Window();
    const QString sheet = fixture_.Sheet(QStringLiteral("doc_3pages_gjpqy.bmp"), 40, 30, 600);
    fixture_.AddThroughDialog(sheet);
    QVERIFY(fixture_.Calculate());
    QCOMPARE(w.lista->topLevelItemCount(), 1);
    QStringList clipped = tavo::testing::ClippedTexts(&w);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));

    // An underscore at a row's end shows: "zz_" does not look like "zz " (a
    // trailing space). Several files are added unchecked, whatever they are.
    fixture_.AddThroughDialog(QStringLiteral("\"zz_\" \"zz \""), fixture_.FolderPath());
    QCOMPARE(w.lista->topLevelItemCount(), 3);
    const QImage rows = w.lista->viewport()->grab().toImage();
    const auto fileCell = [&w, &rows](int row) {
        return rows.copy(w.lista->visualRect(w.lista->model()->index(row, 1)));
    };
    QVERIFY(fileCell(1) != fileCell(2));

    QWidget* viewer = OpenRow(w, 0);
    QVERIFY(viewer != nullptr);
    clipped = tavo::testing::ClippedTexts(viewer);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    viewer->close();

    w.sbutChart->click();
    QWidget* chart = w.findChild<tavo::chart::ChartWindow*>();
    QVERIFY(chart != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(chart));
    clipped = tavo::testing::ClippedTexts(chart);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    chart->close();

    tavo::TfrmTarga nameplate(&w);
    const MainWindowFixture::StoredResult stored = fixture_.Stored();
    nameplate.SetNameplate(stored.pageCount, stored.sheetCode, stored.density, stored.writtenMpx);
    nameplate.show();
    QVERIFY(QTest::qWaitForWindowExposed(&nameplate));
    clipped = tavo::testing::ClippedTexts(&nameplate);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    nameplate.close();
}

QTEST_MAIN(TfrmMainLayoutTest)
#include "frmMain_layout_test.moc"
