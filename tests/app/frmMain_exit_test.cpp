// Closing the main window while a run goes on: "&Esci" waits for the run's
// end, and for a window the user opened meanwhile; the window going away
// stops the run.

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "app/frmMainUnit.h"
#include "app/report_box.h"
#include "output/frmTargaUnit.h"
#include "viewer/sheet_viewer_window.h"
#include "testing/dialog_answers.h"
#include "testing/main_window_test.h"
#include "testing/main_window_steps.h"
#include "testing/modal_answer.h"

using tavo::TfrmMain;
using namespace tavo::testing;

namespace {

// What the user has open when a run ends after "&Esci".
enum class OpenMeanwhile { SaveDialog, Nameplate, HtmlExport, SheetViewer, FailedRunBox };

} // namespace

class TfrmMainExitTest : public MainWindowTest {
    Q_OBJECT

private slots:
    void closingDuringARunWaitsForItsEnd();
    void exitDuringARunWaitsForTheUsersDialog_data();
    void exitDuringARunWaitsForTheUsersDialog();
    void closingTheWindowStopsARunUnderWay();
};

void TfrmMainExitTest::closingDuringARunWaitsForItsEnd()
{
    TfrmMain& w = fixture_.Window();
    fixture_.AddThroughDialog(fixture_.Sheet(QStringLiteral("big.bmp"), 1500, 1500, 100000));
    QSignalSpy finished(&w, &TfrmMain::CalculationFinished);
    w.BitBtn1->click();
    QVERIFY(w.IsCalculating());
    w.BitBtn2->click(); // "&Esci"
    QVERIFY(w.isVisible());
    QVERIFY(finished.count() == 1 || finished.wait(60000));
    QCOMPARE(w.lprog->text(), QStringLiteral("Finito."));
    QVERIFY(!w.isVisible());
}

void TfrmMainExitTest::exitDuringARunWaitsForTheUsersDialog_data()
{
    QTest::addColumn<OpenMeanwhile>("open");
    QTest::newRow("Salva risultati") << OpenMeanwhile::SaveDialog;
    QTest::newRow("Dati di targa") << OpenMeanwhile::Nameplate;
    QTest::newRow("Esporta in html") << OpenMeanwhile::HtmlExport;
    QTest::newRow("sheet viewer") << OpenMeanwhile::SheetViewer;
    QTest::newRow("the run's error box") << OpenMeanwhile::FailedRunBox;
}

// "&Esci" during a run, then a window opened before the run ends: the run's
// end does not take the window away, and the program ends once it closes.
void TfrmMainExitTest::exitDuringARunWaitsForTheUsersDialog()
{
    QFETCH(OpenMeanwhile, open);
    TfrmMain& w = fixture_.Window();
    const QString sheet = fixture_.Sheet(QStringLiteral("s.bmp"), 300, 200, 5000);
    fixture_.AddThroughDialog(sheet);
    QVERIFY(fixture_.Calculate()); // the result buttons stay enabled from here on
    // The boxes show for real, as the user meets them.
    tavo::ShellRecorder boxes(tavo::ShellRecorder::Boxes::Show);
    const tavo::ScopedShell showing(boxes);
    if (open == OpenMeanwhile::FailedRunBox) {
        QVERIFY(QFile::remove(sheet));
    }

    // A viewer is a window of its own, not modal: one open when the run ends
    // holds the close too. (Opened here, as the run would end before it opens.)
    QWidget* viewer = nullptr;
    if (open == OpenMeanwhile::SheetViewer) {
        viewer = OpenRow(w, 0);
        QVERIFY(viewer != nullptr);
    }

    QSignalSpy finished(&w, &TfrmMain::CalculationFinished);
    w.BitBtn1->click();
    w.BitBtn2->click(); // "&Esci"
    QVERIFY(w.isVisible());
    // It shows that it is waiting.
    QVERIFY(!w.BitBtn2->isEnabled());
    QCOMPARE(w.cursor().shape(), Qt::WaitCursor);

    // The run's end reaches the window while the window opened is still there.
    bool runEnded = false;
    bool kept = false;
    const auto holdUntilTheRunEnds = [&](QWidget* window) {
        // (A failed run shows its box before the window hears of its end.)
        runEnded = !w.IsCalculating() || finished.wait(60000);
        QTest::qWait(100); // a close would come now
        kept = window->isVisible() && w.isVisible();
    };
    // The file the user saves meanwhile, and its lines.
    const QString written =
        fixture_.File(open == OpenMeanwhile::HtmlExport ? QStringLiteral("page.htm")
                                                        : QStringLiteral("saved.txt"));
    const qsizetype writtenLines = open == OpenMeanwhile::HtmlExport ? 42 : 19;
    switch (open) {
    case OpenMeanwhile::SaveDialog:
        tavo::testing::AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
            holdUntilTheRunEnds(dialog);
            AnswerFileDialog(written); // the user goes on typing a name, and saves
        });
        AnswerMessageBox(std::make_shared<ShownBox>()); // "File creato correttamente."
        w.sbut->click();
        break;
    case OpenMeanwhile::Nameplate:
    case OpenMeanwhile::HtmlExport:
        tavo::testing::AnswerModal<tavo::TfrmTarga>([&](tavo::TfrmTarga* nameplate) {
            if (open == OpenMeanwhile::Nameplate) {
                holdUntilTheRunEnds(nameplate);
            } else {
                tavo::testing::AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
                    holdUntilTheRunEnds(dialog);
                    AnswerFileDialog(written);
                });
                AnswerMessageBox(std::make_shared<ShownBox>());
                nameplate->bhtml->click();
                kept = kept && nameplate->isVisible() && w.isVisible();
            }
            nameplate->BitBtn1->click();
        });
        w.sbut2->click();
        break;
    case OpenMeanwhile::SheetViewer:
        holdUntilTheRunEnds(viewer);
        viewer->close();
        break;
    case OpenMeanwhile::FailedRunBox:
        tavo::testing::AnswerModal<QMessageBox>([&](QMessageBox* box) {
            holdUntilTheRunEnds(box);
            box->button(QMessageBox::Ok)->click();
        });
        break;
    }
    QTRY_VERIFY_WITH_TIMEOUT(runEnded, 60000);
    QTRY_VERIFY(!w.isVisible());
    QVERIFY(kept);
    if (open == OpenMeanwhile::SaveDialog || open == OpenMeanwhile::HtmlExport) {
        QFile saved(written);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll().count("\r\n"), writtenLines);
    }
}

// The window going away in the middle of a run stops it: nothing of the run
// outlives the window, and the run does not go on to its end.
void TfrmMainExitTest::closingTheWindowStopsARunUnderWay()
{
    TfrmMain& w = fixture_.Window();
    // Enough sheets that the run is still under way when the test looks: a stop
    // ends it early anyway.
    constexpr int Sheets = 400;
    fixture_.Sheet(QStringLiteral("large.bmp"), 3000, 3000, 3000000);
    fixture_.AddThroughDialog(QStringLiteral("\"large.bmp\" ").repeated(Sheets),
                              fixture_.FolderPath());
    w.cbsorg->setCurrentIndex(2);
    QSignalSpy finished(&w, &TfrmMain::CalculationFinished);
    w.BitBtn1->click();
    QTRY_VERIFY_WITH_TIMEOUT(w.lprog->text().startsWith(QStringLiteral("Sto processando")), 30000);
    QElapsedTimer clock;
    clock.start();
    fixture_.DropWindow(); // stops the run, then waits for it
    qInfo("the window went away %lld ms after its run was told to stop", clock.elapsed());
    QCOMPARE(finished.count(), 0);
}

QTEST_MAIN(TfrmMainExitTest)
#include "frmMain_exit_test.moc"
