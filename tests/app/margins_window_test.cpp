// The main window's "Margini" control: no margins until the user sets some in
// its dialog; the margins are remembered for the next start; a run takes the
// margins in force as "Calcola" is pressed, its report is the headless tool's
// under the same margins, and the nameplate names them.
#include <QComboBox>
#include <QLabel>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QTest>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/frmMainUnit.h"
#include "app/margins_picker.h"
#include "app/report_box.h"
#include "output/frmTargaUnit.h"
#include "output/remembered_settings.h"
#include "testing/main_window_fixture.h"
#include "testing/main_window_steps.h"
#include "testing/scratch_settings.h"
#include "viewer/sheet_view.h"
#include "viewer/sheet_viewer_window.h"

using tavo::MarginsDialog;
using tavo::MarginsPicker;
using tavo::SheetMargins;
using tavo::testing::MainWindowFixture;
using tavo::testing::ReportBytes;
using tavo::testing::RunAndWait;

class MarginsWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { settings_ = std::make_unique<tavo::testing::ScratchSettings>(); }
    void cleanup() { settings_.reset(); }

    void theDialogTakesOnlyMarginsTheToolTakes_data();
    void theDialogTakesOnlyMarginsTheToolTakes();
    void marginsSetInTheDialogAreRememberedForTheNextStart();
    void theRunTakesTheMarginsInForceAsTheToolDoes();
    void theViewerShowsTheRegionAndHandsBackItsMargins();

private:
    std::unique_ptr<tavo::testing::ScratchSettings> settings_;
};

namespace {

// Fills the dialog's fields as the user would.
void Fill(MarginsDialog& dialog, const std::array<double, 4>& values, int unit)
{
    for (int side = 0; side < 4; ++side)
        dialog.Field(side)->setValue(values[std::size_t(side)]);
    dialog.Unit()->setCurrentIndex(unit);
}

bool OkEnabled(const MarginsDialog& dialog)
{
    return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
}

} // namespace

void MarginsWindowTest::theDialogTakesOnlyMarginsTheToolTakes_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("word"); // empty for none; "-" when refused
    QTest::newRow("all zero: none") << QList<double>{0, 0, 0, 0} << 0 << "";
    QTest::newRow("all zero in per cent: none") << QList<double>{0, 0, 0, 0} << 1 << "";
    QTest::newRow("millimetres") << QList<double>{20, 15, 20, 25} << 0 << "20,15,20,25mm";
    QTest::newRow("thousandths") << QList<double>{0.125, 0, 0, 7.5} << 0 << "0.125,0,0,7.5mm";
    QTest::newRow("per cent") << QList<double>{5, 5, 5, 7.5} << 1 << "5,5,5,7.5%";
    QTest::newRow("top and bottom leave nothing") << QList<double>{60, 0, 40, 0} << 1 << "-";
    QTest::newRow("one side all of it") << QList<double>{0, 100, 0, 0} << 1 << "-";
}

void MarginsWindowTest::theDialogTakesOnlyMarginsTheToolTakes()
{
    QFETCH(QList<double>, values);
    QFETCH(int, unit);
    QFETCH(QString, word);
    MarginsDialog dialog(SheetMargins{});
    Fill(dialog, {values[0], values[1], values[2], values[3]}, unit);
    const std::optional<SheetMargins> margins = dialog.Margins();
    QCOMPARE(OkEnabled(dialog), margins.has_value());
    if (word == QLatin1String("-")) {
        QVERIFY(!margins);
        return;
    }
    QVERIFY(margins);
    QCOMPARE(QString::fromStdString(tavo::SheetMarginsWord(*margins)), word);
    // Opened again on them, the dialog shows them as they are.
    MarginsDialog again(*margins);
    QCOMPARE(again.Margins(), margins);
}

void MarginsWindowTest::marginsSetInTheDialogAreRememberedForTheNextStart()
{
    MarginsPicker first;
    first.RestoreRemembered(); // nothing remembered: no margins
    QVERIFY(first.Margins().IsNone());
    QCOMPARE(first.text(), QStringLiteral("Nessun margine"));
    QVERIFY(tavo::remembered::Margins().isEmpty());

    std::optional<SheetMargins> offered;
    bool giveUp = false;
    first.askMargins = [&](const SheetMargins& current) -> std::optional<SheetMargins> {
        offered = current;
        MarginsDialog dialog(current);
        Fill(dialog, {20, 15, 20, 25}, 0);
        if (giveUp)
            return std::nullopt;
        return dialog.Margins();
    };
    first.click();
    QCOMPARE(offered, SheetMargins{});
    QCOMPARE(first.text(), QStringLiteral("20,15,20,25mm"));
    QCOMPARE(tavo::remembered::Margins(), QStringLiteral("20,15,20,25mm"));
    MarginsPicker next;
    next.RestoreRemembered();
    QCOMPARE(next.Margins(), first.Margins());
    QCOMPARE(next.text(), QStringLiteral("20,15,20,25mm"));

    // Given up: the margins in force stay, and so does what was remembered.
    first.Choose(*tavo::SheetMarginsNamed("5,5,5,5%"));
    giveUp = true;
    first.click();
    QCOMPARE(offered, tavo::SheetMarginsNamed("5,5,5,5%"));
    QCOMPARE(first.text(), QStringLiteral("5,5,5,5%"));
    QCOMPARE(tavo::remembered::Margins(), QStringLiteral("5,5,5,5%"));

    // Back to none; a remembered word that is no margins is ignored.
    first.Choose(SheetMargins{});
    QCOMPARE(first.text(), QStringLiteral("Nessun margine"));
    QVERIFY(tavo::remembered::Margins().isEmpty());
    tavo::remembered::RememberMargins(QStringLiteral("bogus"));
    MarginsPicker unknown;
    unknown.RestoreRemembered();
    QVERIFY(unknown.Margins().IsNone());
}

void MarginsWindowTest::theRunTakesTheMarginsInForceAsTheToolDoes()
{
    const std::string folder = std::string(TAVO_TEST_DATA) + "/margins/";
    const std::string first = folder + "sheet-300dpi.bmp", second = folder + "sheet-cm.tif";
    MainWindowFixture fixture;
    QVERIFY(fixture.Open());
    tavo::TfrmMain& w = fixture.Window();
    QCOMPARE(w.cbmargini->text(), QStringLiteral("Nessun margine"));
    w.AddSheetsOneByOne({first, second});
    const auto tool = [&](const QStringList& options) {
        QProcess report;
        report.start(QStringLiteral(LISANZA_REPORT),
                     options + QStringList{QString::fromStdString(first), QString::fromStdString(second)});
        report.waitForFinished(30000);
        return report.readAllStandardOutput();
    };

    QVERIFY(RunAndWait(w)); // no margins: no "Margini:" line, the tool's report without --margins
    QByteArray shown = ReportBytes(*w.mem);
    QVERIFY(!shown.contains("Margini:"));
    QCOMPARE(shown, tool({}));

    const struct {
        const char* word;
        const char* line;
    } cases[] = {{"2,3,4,1.5mm", "Margini: alto 2, destra 3, basso 4, sinistra 1.5 mm"},
                 {"5,5,5,5%", "Margini: alto 5, destra 5, basso 5, sinistra 5 %"}};
    for (const auto& c : cases) {
        w.cbmargini->Choose(*tavo::SheetMarginsNamed(c.word));
        QVERIFY(RunAndWait(w));
        shown = ReportBytes(*w.mem);
        QVERIFY2(shown.contains(QByteArray(c.line) + "\r\n"), shown.constData());
        QCOMPARE(shown, tool({QStringLiteral("--margins"), QLatin1String(c.word)}));
    }

    // Changed while nothing runs, the margins wait for the next "Calcola".
    w.cbmargini->Choose(SheetMargins{});
    QVERIFY(ReportBytes(*w.mem).contains("Margini:"));
    QVERIFY(RunAndWait(w));
    QVERIFY(!ReportBytes(*w.mem).contains("Margini:"));

    // The nameplate's title and page name the margins of the last run.
    tavo::TfrmTarga nameplate;
    nameplate.SetThreshold({}, "alto 5, destra 5, basso 5, sinistra 5 %");
    QCOMPARE(nameplate.LabelTexts().Margins, std::string("alto 5, destra 5, basso 5, sinistra 5 %"));
    QCOMPARE(nameplate.windowTitle(),
             QStringLiteral("Dati di targa - margini: alto 5, destra 5, basso 5, sinistra 5 %"));
    nameplate.SetThreshold("Otsu per foglio", {});
    QCOMPARE(nameplate.LabelTexts().Margins, std::string());
    QCOMPARE(nameplate.windowTitle(), QStringLiteral("Dati di targa - soglia: Otsu per foglio"));
}

// The viewer opened from the list draws the region of the margins in force;
// an edge dragged and "Usa questi margini" make the window's margins,
// remembered as if picked in the dialog.
void MarginsWindowTest::theViewerShowsTheRegionAndHandsBackItsMargins()
{
    const std::string sheet = std::string(TAVO_TEST_DATA) + "/margins/sheet-300dpi.bmp";
    MainWindowFixture fixture;
    QVERIFY(fixture.Open());
    tavo::TfrmMain& w = fixture.Window();
    w.AddSheetsOneByOne({sheet});
    w.cbmargini->Choose(*tavo::SheetMarginsNamed("2,3,4,1.5mm"));
    emit w.lista->itemDoubleClicked(w.lista->topLevelItem(0), 0); // as the user's double click
    auto* viewer = w.findChild<tavo::viewer::SheetViewerWindow*>();
    QVERIFY(viewer != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QVERIFY(QTest::qWaitFor([viewer] { return viewer->View() != nullptr; }, 10000));
    tavo::viewer::SheetView* view = viewer->View();
    QCOMPARE(view->Region(), QRect(18, 24, 147, 79)); // as the reference crop

    // The top edge dragged to the sheet's top: no top margin.
    const QRectF inside = view->RegionInViewport();
    const QPoint from = QPointF(inside.center().x(), inside.top()).toPoint();
    const QPoint to(from.x(), view->PageRect().top() - 20);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->viewport(), to);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, to);
    QCOMPARE(view->Region(), QRect(18, 0, 147, 103));
    viewer->findChild<QPushButton*>(QStringLiteral("useMargins"))->click();
    QCOMPARE(w.cbmargini->text(), QStringLiteral("0,3,4,1.5mm"));
    QCOMPARE(tavo::remembered::Margins(), QStringLiteral("0,3,4,1.5mm"));
    delete viewer;
}

QTEST_MAIN(MarginsWindowTest)
#include "margins_window_test.moc"
