// The viewer under an ink threshold: its histogram and figures are the
// count's, on the committed sheets of every stored form; the marks and the
// profiles count the pixels of luma at most the threshold (for 16-bit samples
// within the one step their shown colours may differ by);
// moving the threshold on the histogram or the slider changes the legend and
// the figures at once and the marks once drawn again; "Usa questa soglia"
// hands the threshold on. Under pure black there is no histogram.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <memory>
#include <numeric>

#include "measure/pixels/otsu_threshold.h"
#include "measure/sheet_tally.h"
#include "measure/threshold_rule.h"
#include "testing/scratch_settings.h"
#include "viewer/luma_histogram_view.h"
#include "viewer/sheet_marks.h"
#include "viewer/sheet_view.h"
#include "viewer/sheet_viewer_window.h"
#include "viewer/viewed_sheet.h"

using tavo::ThresholdRule;
using tavo::pixels::LumaHistogram;
using tavo::viewer::LumaHistogramView;
using tavo::viewer::SheetViewerWindow;
using tavo::viewer::ViewedSheet;
using Kind = ThresholdRule::Kind;

// Qt Test runs the private slots in the order they are declared, with init before and cleanup
// after each one. The slot ending in _data is no test of its own: it fills the table for its
// namesake, and init and cleanup then wrap every row of that table, so no window or settings pass
// from one row to the next.
class ViewerThresholdTest : public QObject {
    Q_OBJECT

private slots:
    void init() { settings_ = std::make_unique<tavo::testing::ScratchSettings>(); }
    void cleanup();
    void theFiguresAreTheCountsAndTheMarksFollowThemForEveryStoredForm();
    void theMarksCountTheLumasAtMostTheThreshold_data();
    void theMarksCountTheLumasAtMostTheThreshold();
    void movingTheThresholdChangesTheFiguresAtOnceAndTheMarksAfter();
    void underPureBlackThereIsNoHistogram();

private:
    // Held from init to cleanup, which drops it only after the viewer windows are deleted, so no
    // window outlives the settings it was opened under.
    std::unique_ptr<tavo::testing::ScratchSettings> settings_;
};

namespace {

QString DataDir()
{
    // The two literals are joined at compile time, so the build must define TAVO_TEST_DATA as a
    // quoted string.
    return QStringLiteral(TAVO_TEST_DATA "/threshold");
}

tavo::SheetTally Tally(const std::string& path)
{
    tavo::SheetPicture picture;
    tavo::LoadSheet(picture, path);
    // The expected values of the tests come from this tally, which is made without
    // LoadViewedSheet, so the viewer is compared with the count and not with itself.
    return tavo::TallySheet(picture, {});
}

// How many pixels of the overview (at factor 1, one a sheet pixel) show as
// each mark.
struct ShownMarks {
    std::int64_t counted = 0;
    std::int64_t dark = 0;
};

ShownMarks Shown(const QImage& overview)
{
    ShownMarks shown;
    for (int y = 0; y < overview.height(); ++y)
        for (int x = 0; x < overview.width(); ++x) {
            // The class is told from the drawn colour, so the sums are pixel counts of the sheet
            // only while one overview pixel stands for one sheet pixel.
            const auto mark = tavo::viewer::ClassOfShownColour(overview.pixel(x, y));
            // A comparison adds 0 or 1, so a pixel of neither class adds to neither sum.
            shown.counted += mark == tavo::viewer::MarkClass::Counted;
            shown.dark += mark == tavo::viewer::MarkClass::Dark;
        }
    return shown;
}

// The pixels of luma from n + 1 to n + 32, white never: the dark band's.
std::int64_t DarkAbove(const LumaHistogram& histogram, int n)
{
    std::int64_t dark = 0;
    // For n = 100 this sums bins 101 to 132. For n = 230 the cap at 254 stops it short of 262, and
    // for n = 254 or 255 the loop starts past its end and the sum is 0.
    for (int luma = n + 1; luma <= std::min(n + 32, 254); ++luma)
        dark += static_cast<std::int64_t>(histogram.bins[static_cast<std::size_t>(luma)]);
    return dark;
}

std::int64_t Sum(const std::vector<std::int32_t>& counts)
{
    // The 64-bit start value makes accumulate add in 64 bits; a plain 0 would add in int.
    return std::accumulate(counts.begin(), counts.end(), std::int64_t{0});
}

SheetViewerWindow* OpenViewer(const std::string& path, const ThresholdRule& rule)
{
    // The caller doesn't own the window: cleanup finds it among the top-level widgets and deletes
    // it, even when a failed check leaves the test early.
    auto* window = new SheetViewerWindow(tavo::SheetRef{path}, nullptr, {}, rule);
    window->resize(700, 500);
    window->show();
    // The view is there only after the sheet has loaded, so the event loop is run for up to 10
    // seconds. A null return makes the caller's QVERIFY fail in place of a hang.
    if (!QTest::qWaitForWindowExposed(window)
        || !QTest::qWaitFor([window] { return window->View() != nullptr; }, 10000))
        return nullptr;
    return window;
}

QString FiguresText(const QWidget* window)
{
    // The label is found by its object name, so the window has to keep "figures" as that name.
    return window->findChild<QLabel*>(QStringLiteral("figures"))->text();
}

QString LegendText(const QWidget* window, const char* name)
{
    return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
}

} // namespace

void ViewerThresholdTest::cleanup()
{
    // topLevelWidgets returns a list of its own, so deleting windows while walking it is fine. The
    // cast leaves other top-level widgets alone.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<SheetViewerWindow*>(widget))
            delete widget;
    settings_.reset();
}

void ViewerThresholdTest::theFiguresAreTheCountsAndTheMarksFollowThemForEveryStoredForm()
{
    const QStringList names = QDir(DataDir()).entryList({"*.png", "*.tif", "*.bmp"}, QDir::Files);
    // Without a lower bound, a missing or empty folder would let the loop below run zero times and
    // the test pass.
    QVERIFY(names.size() >= 10);
    for (const QString& name : names) {
        const std::string path = (DataDir() + QLatin1Char('/') + name).toStdString();
        const tavo::SheetTally tally = Tally(path);
        for (const ThresholdRule rule : {ThresholdRule{Kind::Fixed, 100}, ThresholdRule{Kind::Otsu}}) {
            const ViewedSheet sheet = tavo::viewer::LoadViewedSheet(tavo::SheetRef{path}, {}, rule);
            QVERIFY2(sheet.histogram.has_value(), qPrintable(name));
            // The whole histogram is compared, so the threshold and ink worked out from the tally
            // below hold for the viewer's histogram as well.
            QVERIFY2(*sheet.histogram == tally.histogram, qPrintable(name));
            // Under Otsu the expected threshold is computed from the tally's histogram, so it
            // differs from sheet to sheet, while the fixed rule gives 100 for each.
            const int n = rule.kind == Kind::Fixed ? 100 : tavo::pixels::OtsuThreshold(tally.histogram);
            QCOMPARE(int(sheet.marks.limit), n);
            const std::int32_t ink = tavo::InkAt(tally.histogram, static_cast<std::uint8_t>(n));
            QCOMPARE(sheet.figures.BlackPixels, ink);
            // Both profiles must add up to the pixels marked, not to the ink: on 16-bit sheets the
            // two may differ, but marks and profiles have to agree with each other.
            const std::int64_t marked = Shown(sheet.overview).counted;
            QCOMPARE(Sum(sheet.profiles.rows.counts), marked);
            QCOMPARE(Sum(sheet.profiles.columns.counts), marked);
            // The file name alone chooses the looser check, so a 16-bit sheet needs "16" in its
            // name. With n = 100, the marks must lie between the ink at 99 and the ink at 101; n
            // has to be within 1 and 254 for the casts to hold.
            if (name.contains(QStringLiteral("16"))) {
                // The visit's colours are the samples' high bytes: a luma one
                // off the rule's rounding at most.
                QVERIFY2(marked >= tavo::InkAt(tally.histogram, static_cast<std::uint8_t>(n - 1))
                             && marked <= tavo::InkAt(tally.histogram, static_cast<std::uint8_t>(n + 1)),
                         qPrintable(name));
            } else {
                QVERIFY2(marked == ink, qPrintable(QStringLiteral("%1: %2 marked, %3 counted")
                                                       .arg(name).arg(marked).arg(ink)));
            }
        }
        // Pure black: no histogram, the count's black pixels.
        const ViewedSheet black = tavo::viewer::LoadViewedSheet(tavo::SheetRef{path});
        // With no rule passed the viewer falls back to pure black, and its figure is compared with
        // the tally's own black count, not with the ink at a threshold.
        QVERIFY(!black.histogram.has_value());
        QCOMPARE(black.figures.BlackPixels, tally.black);
    }
}

void ViewerThresholdTest::theMarksCountTheLumasAtMostTheThreshold_data()
{
    // Values are streamed into a row in the order of these columns, and QFETCH reads them back by
    // the same names and types. Four sheets at five thresholds make twenty rows, named like
    // "grey8.png at 100".
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("threshold");
    // The ends: nothing of the paper, and at 255 every pixel (white too).
    for (const char* name : {"grey8.png", "rgba8.png", "rgb8-keyed.png", "palette4-alpha.png"})
        for (const int n : {0, 100, 230, 254, 255})
            QTest::addRow("%s at %d", name, n) << QString::fromLatin1(name) << n;
}

void ViewerThresholdTest::theMarksCountTheLumasAtMostTheThreshold()
{
    QFETCH(QString, name);
    QFETCH(int, threshold);
    const std::string path = (DataDir() + QLatin1Char('/') + name).toStdString();
    const tavo::SheetTally tally = Tally(path);
    const ViewedSheet sheet = tavo::viewer::LoadViewedSheet(
        tavo::SheetRef{path}, {}, ThresholdRule{Kind::Fixed, static_cast<std::uint8_t>(threshold)});
    // Counting overview pixels as sheet pixels needs a factor of 1; a larger test sheet that is
    // shown reduced would fail here first, not with puzzling counts below.
    QCOMPARE(sheet.overviewFactor, 1);
    const ShownMarks shown = Shown(sheet.overview);
    // QCOMPARE wants both sides of one type, so the ink is widened to 64 bits.
    QCOMPARE(shown.counted, std::int64_t{tavo::InkAt(tally.histogram, static_cast<std::uint8_t>(threshold))});
    QCOMPARE(shown.dark, DarkAbove(tally.histogram, threshold));
}

void ViewerThresholdTest::movingTheThresholdChangesTheFiguresAtOnceAndTheMarksAfter()
{
    const std::string path = (DataDir() + QStringLiteral("/grey8.png")).toStdString();
    const tavo::SheetTally tally = Tally(path);
    const int otsu = tavo::pixels::OtsuThreshold(tally.histogram);
    SheetViewerWindow* window = OpenViewer(path, ThresholdRule{Kind::Otsu});
    QVERIFY(window != nullptr);
    LumaHistogramView* histogram = window->Histogram();
    QVERIFY(histogram != nullptr);
    QVERIFY(histogram->isVisible());
    QCOMPARE(histogram->Threshold(), otsu);
    auto* slider = window->findChild<QSlider*>(QStringLiteral("thresholdSlider"));
    QVERIFY(slider != nullptr);
    QCOMPARE(slider->value(), otsu);
    const auto ink = [&tally](int n) { return tavo::InkAt(tally.histogram, static_cast<std::uint8_t>(n)); };
    // A failed check in here returns from the lambda only: the failure is recorded, but the test
    // goes on to its next step.
    const auto expectFigures = [&](int n) {
        const QString figures = FiguresText(window);
        QVERIFY2(figures.contains(QStringLiteral("Inchiostro: %1 px").arg(ink(n))), qPrintable(figures));
        QVERIFY2(figures.contains(QStringLiteral("Soglia: %1").arg(n)), qPrintable(figures));
        QVERIFY2(!figures.contains(QStringLiteral("Nero:")), qPrintable(figures));
        QCOMPARE(LegendText(window, "legendCounted"), QStringLiteral("Pixel contati (luma \u2264 %1)").arg(n));
    };
    expectFigures(otsu);

    // Pressed and dragged on the histogram: the figures follow with no wait,
    // read from the histogram (the marks are drawn again meanwhile).
    QTest::mousePress(histogram, Qt::LeftButton, {}, QPoint(histogram->XOf(200), histogram->height() / 2));
    // The press goes to the x that XOf gives for 200, so this also checks that turning a luma into
    // a position and back loses nothing.
    QCOMPARE(histogram->Threshold(), 200);
    QCOMPARE(slider->value(), 200);
    expectFigures(200);
    // The event is built by hand to carry the left button as held: a move has no button of its
    // own, so NoButton comes first and LeftButton goes in the set of pressed buttons, as in a
    // drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(histogram->XOf(60), histogram->height() / 2),
                     histogram->mapToGlobal(QPointF(histogram->XOf(60), 1)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    // sendEvent returns after the widget has handled the event, so the threshold can be checked on
    // the next line.
    QApplication::sendEvent(histogram, &move);
    QCOMPARE(histogram->Threshold(), 60);
    expectFigures(60);
    QTest::mouseRelease(histogram, Qt::LeftButton, {}, QPoint(histogram->XOf(60), histogram->height() / 2));

    // The slider moves the histogram's mark, and the figures with it.
    slider->setValue(90);
    QCOMPARE(histogram->Threshold(), 90);
    expectFigures(90);
    // This has to come before any wait: the test runs no event loop between setValue and here, so
    // the drawing started by the change must still be pending.
    QVERIFY(window->Remarking());
    QVERIFY(QTest::qWaitFor([window] { return !window->Remarking(); }, 10000));
    // Read only after the remarking has ended, since until then the sheet's marks may belong to an
    // earlier threshold.
    const ViewedSheet& shown = window->View()->Sheet();
    QCOMPARE(int(shown.marks.limit), 90);
    QCOMPARE(Shown(shown.overview).counted, std::int64_t{ink(90)});
    QCOMPARE(Shown(shown.overview).dark, DarkAbove(tally.histogram, 90));
    QCOMPARE(Sum(shown.profiles.rows.counts), std::int64_t{ink(90)});
    expectFigures(90); // the marks' arrival changes nothing of the figures

    // The spy must exist before the click, as it records only signals sent after it was made.
    QSignalSpy chosen(window, &SheetViewerWindow::ThresholdChosen);
    window->findChild<QPushButton*>(QStringLiteral("useThreshold"))->click();
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toInt(), 90);
}

void ViewerThresholdTest::underPureBlackThereIsNoHistogram()
{
    const std::string path = (DataDir() + QStringLiteral("/grey8.png")).toStdString();
    SheetViewerWindow* window = OpenViewer(path, ThresholdRule{});
    QVERIFY(window != nullptr);
    QVERIFY(window->Histogram() == nullptr);
    QVERIFY(window->findChild<QSlider*>() == nullptr);
    QVERIFY(window->findChild<QPushButton*>(QStringLiteral("useThreshold")) == nullptr);
    QCOMPARE(LegendText(window, "legendCounted"), QStringLiteral("Pixel contati (nero puro)"));
    QCOMPARE(LegendText(window, "legendDark"), QStringLiteral("Pixel scuri non contati"));
    // The 5 belongs to the committed grey8.png and has to change with it if the sheet is ever
    // drawn anew.
    QVERIFY(FiguresText(window).contains(QStringLiteral("Nero: 5 px")));
    QVERIFY(!FiguresText(window).contains(QStringLiteral("Soglia")));
}

// The test needs a QApplication for its widgets, which this main creates. The .moc file is
// included because a Q_OBJECT class declared in a .cpp file has its generated code compiled there.
QTEST_MAIN(ViewerThresholdTest)
#include "viewer_threshold_test.moc"
