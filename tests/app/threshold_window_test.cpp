// The main window's "Soglia" control: pure black until the user picks a rule;
// a fixed threshold asks for its value; the rule is remembered for the next
// start; a run takes the rule in force as "Calcola" is pressed, and its report
// and nameplate page name it.
#include <QPushButton>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/frmMainUnit.h"
#include "app/report_box.h"
#include "app/threshold_picker.h"
#include "output/frmTargaUnit.h"
#include "output/remembered_settings.h"
#include "testing/main_window_fixture.h"
#include "testing/main_window_steps.h"
#include "testing/png_test_files.h"
#include "testing/scratch_settings.h"
#include "testing/sheet_writer.h"
#include "viewer/luma_histogram_view.h"
#include "viewer/sheet_viewer_window.h"

using tavo::ThresholdPicker;
using tavo::ThresholdRule;
using tavo::testing::MainWindowFixture;
using tavo::testing::OpenRow;
using tavo::testing::RunAndWait;

class ThresholdWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { settings_ = std::make_unique<tavo::testing::ScratchSettings>(); }
    void cleanup() { settings_.reset(); }

    void pickingARuleIsRememberedForTheNextStart();
    void aFixedThresholdAsksForItsValue();
    void theRunTakesTheRuleInForceAndNamesIt();
    void theViewerTakesTheRuleInForceAndHandsBackItsThreshold();

private:
    std::unique_ptr<tavo::testing::ScratchSettings> settings_;
};

namespace {

using Kind = ThresholdRule::Kind;

void Pick(ThresholdPicker& picker, int index)
{
    picker.setCurrentIndex(index);
    emit picker.activated(index); // as the user's pick in the list
}

bool HasLine(const tavo::ReportBox& report, const std::string& line)
{
    const auto& lines = report.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

void ThresholdWindowTest::pickingARuleIsRememberedForTheNextStart()
{
    ThresholdPicker first;
    first.RestoreRemembered(); // nothing remembered: pure black
    QCOMPARE(first.Rule(), ThresholdRule{});
    QCOMPARE(first.currentText(), QStringLiteral("Nero puro"));
    QVERIFY(tavo::remembered::Threshold().isEmpty());

    const struct {
        int item;
        ThresholdRule rule;
        const char* word;
    } picks[] = {{2, {Kind::Otsu}, "otsu"}, {3, {Kind::OtsuPooled}, "otsu-pooled"},
                 {0, {}, "black"}};
    for (const auto& p : picks) {
        Pick(first, p.item);
        QCOMPARE(first.Rule(), p.rule);
        QCOMPARE(tavo::remembered::Threshold(), QLatin1String(p.word));
        ThresholdPicker next;
        next.RestoreRemembered();
        QCOMPARE(next.Rule(), p.rule);
        QCOMPARE(next.currentIndex(), p.item);
    }
}

void ThresholdWindowTest::aFixedThresholdAsksForItsValue()
{
    ThresholdPicker picker;
    std::optional<int> answer = 100;
    int offered = -1;
    picker.askFixed = [&](int current) {
        offered = current;
        return answer;
    };
    Pick(picker, 1);
    QCOMPARE(offered, 128); // the first offer
    QCOMPARE(picker.Rule(), (ThresholdRule{Kind::Fixed, 100}));
    QCOMPARE(picker.currentText(), QStringLiteral("Fissa a 100"));
    QCOMPARE(tavo::remembered::Threshold(), QStringLiteral("100"));

    // Given up: the rule in force stays, and so does what was remembered.
    Pick(picker, 2);
    answer.reset();
    Pick(picker, 1);
    QCOMPARE(offered, 100);
    QCOMPARE(picker.Rule(), ThresholdRule{Kind::Otsu});
    QCOMPARE(picker.currentIndex(), 2);
    QCOMPARE(tavo::remembered::Threshold(), QStringLiteral("otsu"));

    ThresholdPicker next;
    tavo::remembered::RememberThreshold(QStringLiteral("7"));
    next.RestoreRemembered();
    QCOMPARE(next.Rule(), (ThresholdRule{Kind::Fixed, 7}));
    QCOMPARE(next.currentText(), QStringLiteral("Fissa a 7"));
    tavo::remembered::RememberThreshold(QStringLiteral("bogus"));
    ThresholdPicker unknown;
    unknown.RestoreRemembered();
    QCOMPARE(unknown.Rule(), ThresholdRule{});
}

void ThresholdWindowTest::theRunTakesTheRuleInForceAndNamesIt()
{
    const std::string grey = std::string(TAVO_TEST_DATA) + "/threshold/grey8.png";
    MainWindowFixture fixture;
    QVERIFY(fixture.Open());
    tavo::TfrmMain& w = fixture.Window();
    w.AddSheetsOneByOne({grey, grey});

    QVERIFY(RunAndWait(w)); // pure black, as always
    QVERIFY(HasLine(*w.mem, "Nero: 5 px"));
    QVERIFY(!HasLine(*w.mem, "Soglia: Otsu per foglio"));

    Pick(*w.cbsoglia, 2);
    QVERIFY(RunAndWait(w));
    QVERIFY(HasLine(*w.mem, "Soglia: Otsu per foglio"));
    QVERIFY(HasLine(*w.mem, "Soglia: 152"));
    QVERIFY(HasLine(*w.mem, "Inchiostro: 1185 px"));
    QVERIFY(!HasLine(*w.mem, "Nero: 5 px"));

    // Under pure black, sheets that look like grey scans: the control offers
    // a threshold once the run is over, until a rule is picked.
    tavo::testing::PngPicture spec{20, 10, 0, 8, false, {}, std::vector<std::uint32_t>(200, 100)};
    const QString scan = fixture.File(QStringLiteral("scan.png"));
    tavo::testing::WriteFile(scan.toStdString(), tavo::testing::PngBytes(spec));
    w.AddSheetsOneByOne({scan.toStdString()});
    Pick(*w.cbsoglia, 0);
    QVERIFY(!w.cbsoglia->Offering());
    QVERIFY(RunAndWait(w));
    QVERIFY(w.cbsoglia->Offering());
    QVERIFY2(w.cbsoglia->toolTip().startsWith(QStringLiteral("Fogli 3: ")),
             qPrintable(w.cbsoglia->toolTip()));
    Pick(*w.cbsoglia, 2);
    QVERIFY(!w.cbsoglia->Offering());
    QVERIFY(RunAndWait(w)); // under Otsu nothing is offered
    QVERIFY(!w.cbsoglia->Offering());

    // The nameplate's page names the rule of the last run.
    tavo::TfrmTarga nameplate;
    nameplate.SetThreshold("Otsu per foglio");
    QCOMPARE(nameplate.LabelTexts().Threshold, std::string("Otsu per foglio"));
    QCOMPARE(nameplate.windowTitle(), QStringLiteral("Dati di targa - soglia: Otsu per foglio"));
}

void ThresholdWindowTest::theViewerTakesTheRuleInForceAndHandsBackItsThreshold()
{
    const std::string grey = std::string(TAVO_TEST_DATA) + "/threshold/grey8.png";
    MainWindowFixture fixture;
    QVERIFY(fixture.Open());
    tavo::TfrmMain& w = fixture.Window();
    w.AddSheetsOneByOne({grey});
    const auto openViewer = [&w]() -> tavo::viewer::SheetViewerWindow* {
        emit w.lista->itemDoubleClicked(w.lista->topLevelItem(0), 0); // as the user's double click
        auto* viewer = w.findChild<tavo::viewer::SheetViewerWindow*>();
        if (viewer == nullptr || !QTest::qWaitFor([viewer] { return viewer->View() != nullptr; }, 10000))
            return nullptr;
        return viewer;
    };

    // Pure black: the viewer as always, with no histogram.
    tavo::viewer::SheetViewerWindow* viewer = openViewer();
    QVERIFY(viewer != nullptr);
    QVERIFY(viewer->Histogram() == nullptr);
    delete viewer;

    // Otsu per sheet: the viewer opens at the sheet's Otsu threshold; the one
    // moved there and used becomes the window's fixed threshold.
    Pick(*w.cbsoglia, 2);
    viewer = openViewer();
    QVERIFY(viewer != nullptr);
    QVERIFY(viewer->Histogram() != nullptr);
    QCOMPARE(viewer->Histogram()->Threshold(), 152);
    w.cbsoglia->OfferFor({1});
    viewer->Histogram()->SetThreshold(97);
    viewer->findChild<QPushButton*>(QStringLiteral("useThreshold"))->click();
    QCOMPARE(w.cbsoglia->Rule(), (ThresholdRule{Kind::Fixed, 97}));
    QCOMPARE(w.cbsoglia->currentText(), QStringLiteral("Fissa a 97"));
    QCOMPARE(tavo::remembered::Threshold(), QStringLiteral("97"));
    QVERIFY(!w.cbsoglia->Offering());
    delete viewer;
}

QTEST_MAIN(ThresholdWindowTest)
#include "threshold_window_test.moc"
