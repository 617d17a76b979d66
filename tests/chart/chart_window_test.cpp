/*
 * Drives the chart window through synthetic mouse, wheel and key events and button clicks, then
 * checks what the canvas shows, which signals come out and what an export leaves on disk. The
 * helpers send events straight to a widget, so their effect on the canvas can be read on the next
 * line. A test opens its window through the fixture, which remembers it for cleanup to close and
 * wait for. Modal dialogs block the click that opens them, so their answers are queued before that
 * click. Message boxes and opened files are read back from the recorder instead of the screen.
 */
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

#include "chart/chart_canvas.h"
#include "chart/chart_painter.h"
#include "chart/chart_svg.h"
#include "chart/chart_texts.h"
#include "chart/chart_window.h"
#include "measure/text/locale_settings.h"
#include "testing/chart_runs.h"
#include "testing/modal_answer.h"
#include "testing/shell_recorder.h"

using tavo::ShellRecorder;
using tavo::chart::ChartBar;
using tavo::chart::ChartCanvas;
using tavo::chart::ChartMode;
using tavo::chart::ChartRun;
using tavo::chart::ChartWindow;
using tavo::testing::AnswerModal;
using Kind = ShellRecorder::Kind;

// The "Grafico" window on real widgets, offscreen: pointing, clicking,
// zooming, sorting and exporting as a user would.
class ChartWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensTitledGraficoWithEveryCommand();
    void pointingAtABarShowsItsSheetsTexts();
    void clickingABarAsksForItsSheet();
    void theWheelZoomsAboutThePointerAndADragPansWithoutClicking();
    void sortingPutsTheHighestFirstAndStillAsksForTheRightSheet();
    void theDistributionCountsTheSheetsUnderThePointer();
    void exportWritesTheChartAsItsNameSays_data();
    void exportWritesTheChartAsItsNameSays();
    void exportProposesTheLastNameAndCancellingWritesNothing();
    void aFailedExportKeepsTheOldFileAndShowsTheError();

private:
    ChartWindow* Open(const ChartRun& run);

    std::unique_ptr<QTemporaryDir> folder_; // a fresh one for each test
    ShellRecorder recorder_;
    std::unique_ptr<tavo::ScopedShell> shell_;
    // Becomes null by itself when the window is destroyed, which is how cleanup knows that the
    // deletion has happened.
    QPointer<ChartWindow> window_;
};

namespace {

// A move has no causing button, so that argument is always none; buttons tells which ones are
// held, and that is what makes a move part of a drag.
void Move(QWidget* widget, QPointF point, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent event(QEvent::MouseMove, point, widget->mapToGlobal(point), Qt::NoButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Serves for the press and the release alike. The held buttons are those after the event: left on
// a press, none on a release.
void Press(QWidget* widget, QPointF point, QEvent::Type type)
{
    QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The move comes first, as with a real pointer, so the canvas has seen the position before the
// button goes down.
void Click(QWidget* widget, QPointF point)
{
    Move(widget, point);
    Press(widget, point, QEvent::MouseButtonPress);
    Press(widget, point, QEvent::MouseButtonRelease);
}

// Qt counts 120 units of angle for one notch, so 5 notches send 600. Positive notches zoom in here
// and negative ones zoom out.
void Wheel(QWidget* widget, QPointF point, int notches)
{
    QWheelEvent event(point, widget->mapToGlobal(point), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Looks the bar up by its sheet and not by its position, since sorting changes the order. A sheet
// without a bar ends the whole run through qFatal, so there is nothing to return after the loop.
// Callers copy what they need before they send further events.
const ChartBar& BarOf(const ChartCanvas* canvas, int sheet)
{
    for (const ChartBar& bar : canvas->Geometry().bars) {
        if (bar.sheet == sheet)
            return bar;
    }
    qFatal("sheet %d has no bar in sight", sheet);
}

// The marker for an unreadable file keeps it distinct from an empty one, so a missing export shows
// up plainly in a failed comparison.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Finds the field by the object name Qt gives it in its own widget dialog; a native dialog has no
// such child.
QLineEdit* FileNameEdit(QFileDialog* dialog)
{
    return dialog->findChild<QLineEdit*>("fileNameEdit");
}

// The save dialog answered with `typed` as the file name, after choosing the
// kind of file as a user would from its list.
void ChooseFile(QFileDialog* dialog, const QString& typed, const QString& filter = {})
{
    if (!filter.isEmpty()) {
        auto* kinds = dialog->findChild<QComboBox*>("fileTypeCombo");
        const int index = kinds->findText(filter);
        kinds->setCurrentIndex(index);
        // setCurrentIndex does not emit these two signals, which Qt keeps for a choice made by the
        // user. They are emitted by hand so that the dialog reacts as if the entry had been
        // picked.
        emit kinds->activated(index);
        emit kinds->textActivated(filter);
    }
    FileNameEdit(dialog)->setText(typed);
    // accept is protected in QFileDialog but public in QDialog. The cast makes the call legal, and
    // as the method is virtual, the file dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept(); // as the dialog's own "Save" does
}

} // namespace

// Qt Test runs this before each test and each data row. The recorder outlives the single test, so
// its events are emptied here, or the counts of a later test would include earlier ones.
void ChartWindowTest::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    recorder_.events.clear();
    shell_ = std::make_unique<tavo::ScopedShell>(recorder_);
}

// Runs after each test, also when it failed halfway, so it can't assume that a window was ever
// opened.
void ChartWindowTest::cleanup()
{
    if (window_)
        window_->close();
    // Deletion on close is deferred to the event loop, so the check has to keep processing events
    // until the pointer is null.
    QTRY_VERIFY(window_.isNull()); // deleted once closed
    shell_.reset();
    // Puts back the defaults for the test that sets a decimal comma; the setting is global and
    // would carry over to the next test.
    tavo::SetLocaleSettings(tavo::LocaleSettings{});
    QCOMPARE(tavo::testing::MissedModals(), 0);
    QCOMPARE(tavo::testing::ForgetPendingAnswers(), 0);
    // No test may leave a window on the screen. Tooltips are let through because they go away on
    // their own timer; anything else fails with its class name.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !widget->inherits("QTipLabel"))
            QFAIL(widget->metaObject()->className());
    }
}

// Gives window and canvas fixed sizes, so that bar positions and pixel distances don't depend on
// the platform's defaults. The window is stored in the fixture, since cleanup closes only the one
// it finds there.
ChartWindow* ChartWindowTest::Open(const ChartRun& run)
{
    window_ = tavo::chart::OpenChartWindow(nullptr, run);
    window_->resize(1000, 560);
    window_->Canvas()->resize(980, 480);
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_))
        qWarning("the chart's window was not exposed");
    return window_;
}

void ChartWindowTest::opensTitledGraficoWithEveryCommand()
{
    ChartWindow* window = Open(tavo::chart::testing::SmallRun());
    QCOMPARE(window->windowTitle(), QString("Grafico"));
    // Cleanup depends on this attribute: without it, closing would only hide the window and the
    // wait for its deletion would time out.
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(window->findChild<QToolButton*>("sort")->text(), QString("Ordina per valore"));
    QCOMPARE(window->findChild<QPushButton*>("export")->text(), QString("Esporta grafico"));
    QVERIFY(window->findChild<QToolButton*>("sheets")->isChecked());
    QCOMPARE(window->Canvas()->Geometry().bars.size(), std::size_t(6));
    // Every sheet in sight: nothing to bring back yet.
    QVERIFY(!window->findChild<QToolButton*>("showAll")->isEnabled());
}

void ChartWindowTest::pointingAtABarShowsItsSheetsTexts()
{
    tavo::LocaleSettings comma;
    comma.decimalSeparator = ",";
    // Set before the window opens, so that whatever it formats already sees the comma.
    tavo::SetLocaleSettings(comma);
    const ChartRun run = tavo::chart::testing::SmallRun();
    ChartCanvas* canvas = Open(run)->Canvas();

    Move(canvas, BarOf(canvas, 2).rect.center());
    QCOMPARE(canvas->HoveredSheet(), std::optional<std::int32_t>(2));
    // Sheets are counted from 0 in the code and from 1 in the text, so sheet 2 reads #3. The ratio
    // is 3000 / 20000 = 0.15, written with the comma set above.
    QCOMPARE(canvas->HoverText(), QString("#3 - Nome file: scans/lettera.tif [pagina 2/3]\n"
                                          "Larghezza immagine: 200px\nAltezza immagine: 100px\n"
                                          "Nero: 3000 px\nTotale: 20000 px\n"
                                          "Rapporto scritto / foglio: 0,15\n"
                                          "Lisanza: 0,3 VoK = 300 mVoK"));
    // The tooltip may appear only after further events, so this waits, while the canvas's own text
    // above is compared at once.
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains("Lisanza: 0,3 VoK = 300 mVoK"));

    // A failed sheet's mark tells why; off the plot, nothing.
    Move(canvas, BarOf(canvas, 4).rect.center());
    QCOMPARE(canvas->HoverText(), QString("#5 - Nome file: scans/rotta.bmp\nBitmap image is not valid."));
    Move(canvas, QPointF(5, 5));
    QCOMPARE(canvas->HoveredSheet(), std::nullopt);
    QCOMPARE(canvas->HoverText(), QString());
}

void ChartWindowTest::clickingABarAsksForItsSheet()
{
    ChartWindow* window = Open(tavo::chart::testing::SmallRun());
    ChartCanvas* canvas = window->Canvas();
    QSignalSpy asked(window, &ChartWindow::SheetActivated);
    // Sheet 4 is the failed one: its mark can be clicked like a bar. Sheet 3 is clicked 10 pixels
    // below the top of the plot, to show that the whole slot answers and not just the bar.
    for (const int sheet : {0, 3, 4, 5}) {
        const QRectF bar = BarOf(canvas, sheet).rect;
        // On the bar, or above a short one within its slot.
        Click(canvas, sheet == 3 ? QPointF(bar.center().x(), canvas->Geometry().plot.top() + 10)
                                 : bar.center());
        QCOMPARE(asked.size(), 1);
        // takeFirst also empties the spy, so the count of 1 holds anew for each sheet in the loop.
        QCOMPARE(asked.takeFirst().value(0).toInt(), sheet);
    }
    // Three pixels from the left edge is outside the plot, where a click must ask for nothing.
    Click(canvas, QPointF(3, canvas->height() / 2.0));
    QCOMPARE(asked.size(), 0);
}

void ChartWindowTest::theWheelZoomsAboutThePointerAndADragPansWithoutClicking()
{
    ChartWindow* window = Open(tavo::chart::testing::ArchiveRun(300, 17, 230));
    ChartCanvas* canvas = window->Canvas();
    QSignalSpy asked(window, &ChartWindow::SheetActivated);
    const ChartBar dark = BarOf(canvas, 230);
    const QPointF pointer(dark.rect.center().x(), canvas->Geometry().plot.center().y());

    Wheel(canvas, pointer, 5);
    const double span = canvas->Geometry().span;
    // With 300 sheets, five notches must leave between about 86 and 120 in sight, a zoom of
    // roughly three times. The range leaves room for the exact step per notch.
    QVERIFY2(span < 300 / 2.5 && span > 300 / 3.5, qPrintable(QString::number(span)));
    // The sheet under the pointer stays under it.
    QVERIFY(std::abs(BarOf(canvas, 230).rect.center().x() - pointer.x()) < canvas->Geometry().slotWidth);
    QVERIFY(window->findChild<QToolButton*>("showAll")->isEnabled());

    // As far in as a few sheets, no further.
    Wheel(canvas, pointer, 40);
    QCOMPARE(canvas->Geometry().span, tavo::chart::kFewestSlotsShown);
    // Zooms out a little from the limit, so that the drag below starts from an ordinary view.
    Wheel(canvas, pointer, -8);
    const double first = canvas->Geometry().first;
    const double slot = canvas->Geometry().slotWidth;

    // Dragged 100 pixels to the right: the sheets before come into sight.
    const QPointF start = canvas->Geometry().plot.center();
    Move(canvas, start);
    Press(canvas, start, QEvent::MouseButtonPress);
    Move(canvas, start + QPointF(50, 0), Qt::LeftButton);
    Move(canvas, start + QPointF(100, 0), Qt::LeftButton);
    Press(canvas, start + QPointF(100, 0), QEvent::MouseButtonRelease);
    // The view moves by whole pixels turned into slots: with slots 20 pixels wide, for example,
    // 100 pixels would lower first by 5. The slot width was taken before the drag, which must not
    // change the zoom.
    QVERIFY(std::abs(canvas->Geometry().first - (first - 100 / slot)) < 1e-6);
    // Press and release happened within the plot, yet after such a movement they count as a drag
    // and not as a click.
    QCOMPARE(asked.size(), 0);

    // Home, or "Adatta", shows every sheet again; a drag then goes nowhere.
    QTest::keyClick(canvas, Qt::Key_Home);
    QCOMPARE(canvas->Geometry().span, 300.0);
    QVERIFY(!window->findChild<QToolButton*>("showAll")->isEnabled());
    // With all 300 sheets in sight there is nothing before the first, so the same drag must leave
    // first at 0.
    Press(canvas, start, QEvent::MouseButtonPress);
    Move(canvas, start + QPointF(100, 0), Qt::LeftButton);
    Press(canvas, start + QPointF(100, 0), QEvent::MouseButtonRelease);
    QCOMPARE(canvas->Geometry().first, 0.0);
    QCOMPARE(asked.size(), 0);
}

void ChartWindowTest::sortingPutsTheHighestFirstAndStillAsksForTheRightSheet()
{
    ChartWindow* window = Open(tavo::chart::testing::SmallRun());
    ChartCanvas* canvas = window->Canvas();
    QSignalSpy asked(window, &ChartWindow::SheetActivated);
    window->findChild<QToolButton*>("sort")->click();
    QVERIFY(canvas->View().sorted);
    std::vector<std::int32_t> shown;
    for (const ChartBar& bar : canvas->Geometry().bars)
        shown.push_back(bar.sheet);
    // Highest value first, with failed sheet 4 at the very end, behind the lowest bar, sheet 3.
    QCOMPARE(shown, (std::vector<std::int32_t>{5, 0, 2, 1, 3, 4}));
    // The first bar now belongs to sheet 5, so a signal carrying the bar's position would give 0
    // and fail.
    Click(canvas, canvas->Geometry().bars[0].rect.center());
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.takeFirst().value(0).toInt(), 5);

    window->findChild<QToolButton*>("sort")->click();
    QVERIFY(!canvas->View().sorted);
    QCOMPARE(canvas->Geometry().bars[0].sheet, 0);
}

void ChartWindowTest::theDistributionCountsTheSheetsUnderThePointer()
{
    ChartWindow* window = Open(tavo::chart::testing::ArchiveRun(300, 17, 230));
    ChartCanvas* canvas = window->Canvas();
    QSignalSpy asked(window, &ChartWindow::SheetActivated);
    window->findChild<QToolButton*>("distribution")->click();
    QCOMPARE(canvas->View().mode, ChartMode::Distribution);
    // Sorting applies to sheets, not to value ranges, so the command is off in this mode and comes
    // back with the sheets below.
    QVERIFY(!window->findChild<QToolButton*>("sort")->isEnabled());
    const auto& bins = canvas->Geometry().bins;
    QVERIFY(bins.size() >= 5);
    Move(canvas, bins.front().rect.center());
    QCOMPARE(canvas->HoverText(), QString("Da 0 a 10 mVoK: 1 foglio"));
    // A range stands for a number of sheets, so there is no single one to ask for.
    Click(canvas, bins.front().rect.center());
    QCOMPARE(asked.size(), 0);

    window->findChild<QToolButton*>("sheets")->click();
    QCOMPARE(canvas->View().mode, ChartMode::Sheets);
    QVERIFY(window->findChild<QToolButton*>("sort")->isEnabled());
}

// Each row gives the typed name, the kind chosen (empty leaves the dialog's own), the name
// expected on disk and the view to export. An extension that is neither SVG nor PNG is kept and
// the chosen one added after it: grafico.jpg becomes grafico.jpg.png.
void ChartWindowTest::exportWritesTheChartAsItsNameSays_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<bool>("distribution");
    QTest::newRow("svg") << "grafico.svg" << "" << "grafico.svg" << false << false;
    QTest::newRow("PNG in capitals") << "grafico.PNG" << "" << "grafico.PNG" << false << false;
    QTest::newRow("no extension, SVG") << "grafico" << "" << "grafico.svg" << false << false;
    QTest::newRow("no extension, PNG chosen")
        << "grafico" << "Immagine PNG (*.png)" << "grafico.png" << false << false;
    QTest::newRow("another extension, PNG chosen")
        << "grafico.jpg" << "Immagine PNG (*.png)" << "grafico.jpg.png" << false << false;
    QTest::newRow("sorted") << "ordinato.svg" << "" << "ordinato.svg" << true << false;
    QTest::newRow("distribution") << "distribuzione.svg" << "" << "distribuzione.svg" << false << true;
}

void ChartWindowTest::exportWritesTheChartAsItsNameSays()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(bool, sorted);
    QFETCH(bool, distribution);
    const ChartRun run = tavo::chart::testing::ArchiveRun(300, 17, 230);
    ChartWindow* window = Open(run);
    if (sorted)
        window->findChild<QToolButton*>("sort")->click();
    if (distribution)
        window->findChild<QToolButton*>("distribution")->click();
    // Zoomed in: the file still has every sheet.
    Wheel(window->Canvas(), window->Canvas()->Geometry().plot.center(), 3);

    // Queued first, because the click on the export button returns only after the dialog has
    // closed. The captured locals are therefore still alive when the answer runs.
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QString("Esporta grafico"));
        ChooseFile(dialog, folder_->filePath(typed), filter);
    });
    window->findChild<QPushButton*>("export")->click();

    const QString path = folder_->filePath(written);
    const QByteArray bytes = ReadBytes(path);
    const ChartMode mode = distribution ? ChartMode::Distribution : ChartMode::Sheets;
    // The comparison is case-sensitive, which suits the rows: grafico.PNG goes to the image
    // branch.
    if (written.endsWith(".svg")) {
        QCOMPARE(bytes.toStdString(), tavo::chart::ChartSvg(run, mode, sorted));
    } else {
        QImage image;
        QVERIFY(image.loadFromData(bytes, "PNG"));
        QImage drawn = tavo::chart::ChartImage(run, mode, sorted);
        // An image loaded from the file has a ratio of 1, so the drawn one is brought to the same.
        // Converting both to RGB32 then leaves only the colours to compare, not the storage
        // format.
        drawn.setDevicePixelRatio(1);
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), drawn.convertToFormat(QImage::Format_RGB32));
    }
    // A successful export leaves two events in this order: the message to the user, then the new
    // file's local URL.
    QCOMPARE(recorder_.events.size(), std::size_t(2));
    QCOMPARE(recorder_.events[0].kind, Kind::InformationBox);
    QCOMPARE(recorder_.events[0].text, QString("File creato correttamente."));
    QCOMPARE(recorder_.events[1].url, QUrl::fromLocalFile(path));
}

void ChartWindowTest::exportProposesTheLastNameAndCancellingWritesNothing()
{
    ChartWindow* window = Open(tavo::chart::testing::SmallRun());
    // The placeholder tells a dialog that never appeared from one that proposed an empty name.
    QString proposed = "<not looked at>";
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        proposed = FileNameEdit(dialog)->text();
        ChooseFile(dialog, folder_->filePath("primo"));
    });
    window->findChild<QPushButton*>("export")->click();
    QCOMPARE(proposed, QString());
    const QString written = folder_->filePath("primo.svg");
    QVERIFY(QFile::exists(written));

    // Cut to 10 bytes as a mark: if the cancelled export wrote anyway, the size would change.
    QFile::resize(written, 10);
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        proposed = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    window->findChild<QPushButton*>("export")->click();
    QCOMPARE(proposed, written);
    QCOMPARE(ReadBytes(written).size(), 10);
    QCOMPARE(recorder_.events.size(), std::size_t(2)); // the first export's only
}

void ChartWindowTest::aFailedExportKeepsTheOldFileAndShowsTheError()
{
    const QString locked = folder_->filePath("chiusa");
    QVERIFY(QDir(folder_->path()).mkdir("chiusa"));
    const QString path = locked + "/grafico.svg";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // Without write permission on the folder no file can be created or replaced in it, while the
    // old one can still be read.
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    ChartWindow* window = Open(tavo::chart::testing::SmallRun());
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        // The dialog's own question before replacing a file.
        AnswerModal<QMessageBox>([](QMessageBox* question) {
            question->button(QMessageBox::Yes)->click();
        });
        ChooseFile(dialog, path);
    });
    window->findChild<QPushButton*>("export")->click();
    // Restored before the checks, since a failing QCOMPARE returns at once and the temporary
    // folder could then not be removed.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // One event only: the error box, with neither a success message nor an opened file.
    QCOMPARE(recorder_.events.size(), std::size_t(1));
    QCOMPARE(recorder_.events[0].kind, Kind::DefaultErrorBox);
    QCOMPARE(recorder_.events[0].text, "Cannot create file " + path + ".");
    QCOMPARE(ReadBytes(path), QByteArray("old"));
    QVERIFY(window->isVisible());
}

QTEST_MAIN(ChartWindowTest)
#include "chart_window_test.moc"
