// The main window from the keyboard: the commands' keys, Enter for
// "Calcola", the access keys of "&About" and "&Esci", and the focus kept by
// the commands a run disables.

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>

#include "app/frmMainUnit.h"
#include "app/report_box.h"
#include "chart/chart_window.h"
#include "output/frmTargaUnit.h"
#include "output/web_settings.h"
#include "testing/dialog_answers.h"
#include "testing/main_window_test.h"
#include "testing/main_window_steps.h"
#include "testing/modal_answer.h"
#include "viewer/sheet_viewer_window.h"

using tavo::TfrmMain;
using namespace tavo::testing;

class TfrmMainKeyboardTest : public MainWindowTest {
    Q_OBJECT

private slots:
    void keyboardCommands();
    void enterRunsCalcola();
    void aboutAndExitAnswerTheirKeys();
    void runCommandsKeepTheFocus();
};

// Ctrl+O adds, F5 and Ctrl+Invio calculate, Ctrl+S saves, Canc removes the
// selected row; each command's tooltip names its keys. Esc and Ctrl+W close
// the viewer and the nameplate.
void TfrmMainKeyboardTest::keyboardCommands()
{
    TfrmMain& w = fixture_.Window();
    QApplication::setActiveWindow(&w);
    QVERIFY(w.isActiveWindow());
    using Named = std::pair<QAbstractButton*, const char*>;
    for (const auto& [button, keys] :
         {Named{w.Button1, "(Ctrl+O)"}, Named{w.BitBtn1, "(F5, Ctrl+Invio)"},
          Named{w.sbut, "(Ctrl+S)"}, Named{w.sbutChart, "(Ctrl+G)"},
          Named{w.SpeedButton2, "(Canc)"}}) {
        QVERIFY2(button->toolTip().endsWith(QLatin1String(keys)), qPrintable(button->toolTip()));
    }

    fixture_.Sheet(QStringLiteral("a.bmp"), 2, 2, 1);
    fixture_.Sheet(QStringLiteral("b.bmp"), 2, 2, 1);
    AnswerFileDialog(QStringLiteral("\"a.bmp\" \"b.bmp\""), fixture_.FolderPath());
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w.lista->topLevelItemCount(), 2);
    QApplication::setActiveWindow(&w);

    // Ctrl+S before a calculation: "Salva risultati" is disabled, nothing asks.
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(tavo::testing::ForgetPendingAnswers(), 0);
    // Nor does Ctrl+G open a chart.
    QTest::keyClick(&w, Qt::Key_G, Qt::ControlModifier);
    QVERIFY(w.findChild<tavo::chart::ChartWindow*>() == nullptr);

    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_F5, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_Return, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        QSignalSpy finished(&w, &TfrmMain::CalculationFinished);
        w.mem->setFocus(); // the report box keeps plain Enter, not these
        QTest::keyClick(w.mem, key, modifiers);
        QVERIFY(finished.count() == 1 || finished.wait(10000));
        QCOMPARE(w.mem->Lines().size(), std::size_t(29));
        QVERIFY(w.sbut->isEnabled());
    }

    // Ctrl+G opens the chart; Esc and Ctrl+W close it.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_W, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        QApplication::setActiveWindow(&w);
        QTest::keyClick(&w, Qt::Key_G, Qt::ControlModifier);
        QPointer<QWidget> chart = w.findChild<tavo::chart::ChartWindow*>();
        QVERIFY(chart != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(chart));
        QApplication::setActiveWindow(chart);
        QTest::keyClick(chart, key, modifiers);
        QTRY_VERIFY(chart.isNull());
    }

    const QString report = fixture_.File(QStringLiteral("report.txt"));
    QApplication::setActiveWindow(&w);
    AnswerFileDialog(report);
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFile::exists(report));
    QApplication::setActiveWindow(&w);

    // Canc on the list takes the selected row; with none selected, nothing.
    w.lista->setFocus();
    QTest::keyClick(w.lista, Qt::Key_Delete);
    QCOMPARE(w.lista->topLevelItemCount(), 2);
    fixture_.ClickRow(0);
    QTest::keyClick(w.lista, Qt::Key_Delete);
    QCOMPARE(Column(w.lista, 1), QStringList{fixture_.File(QStringLiteral("b.bmp"))});

    // Esc and Ctrl+W close the viewer.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_W, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        QApplication::setActiveWindow(&w);
        QPointer<QWidget> viewer = OpenRow(w, 0);
        QVERIFY(viewer != nullptr);
        QApplication::setActiveWindow(viewer);
        QTest::keyClick(viewer, key, modifiers);
        QTRY_VERIFY(viewer.isNull());
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
    // And the nameplate.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()},
          std::pair{Qt::Key_W, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        bool closed = false;
        using tavo::TfrmTarga;
        tavo::testing::AnswerModal<TfrmTarga>([&closed, pressed = key, held = modifiers](
                                                  TfrmTarga* shown) {
            QTest::keyClick(shown, pressed, held);
            closed = !shown->isVisible();
            if (!closed) {
                shown->reject();
            }
        });
        w.sbut2->click();
        QVERIFY(closed);
    }
}

void TfrmMainKeyboardTest::enterRunsCalcola()
{
    TfrmMain& w = fixture_.Window();
    fixture_.AddThroughDialog(fixture_.Sheet(QStringLiteral("s.bmp"), 2, 2, 1));

    // The report box keeps Enter to itself.
    w.mem->setFocus();
    QTest::keyClick(w.mem, Qt::Key_Return);
    QCOMPARE(w.mem->Lines().size(), std::size_t(0));

    QSignalSpy finished(&w, &TfrmMain::CalculationFinished);
    w.cbsorg->setFocus();
    QTest::keyClick(w.cbsorg, Qt::Key_Return);
    QVERIFY(finished.count() == 1 || finished.wait(10000));
    QCOMPARE(w.mem->Lines().size(), std::size_t(19));
}

void TfrmMainKeyboardTest::aboutAndExitAnswerTheirKeys()
{
    TfrmMain& w = fixture_.Window();
    QApplication::setActiveWindow(&w); // access keys act in the active window
    QVERIFY(w.isActiveWindow());
    const QUrl product(QString::fromUtf8(tavo::web::ProductUrl));

    w.BitBtn3->click();
    QTest::keyClick(&w, Qt::Key_A, Qt::AltModifier); // pressed with a short animation
    QTRY_COMPARE(fixture_.Shell().events.size(), std::size_t(2));
    for (const auto& event : fixture_.Shell().events) {
        QVERIFY(event.kind == tavo::ShellRecorder::Kind::Open);
        QCOMPARE(event.url, product);
    }

    // Esc does nothing; Alt+E closes the window without a question.
    QTest::keyClick(&w, Qt::Key_Escape);
    QTest::qWait(200);
    QVERIFY(w.isVisible());
    QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(!w.isVisible());
    QCOMPARE(fixture_.Shell().events.size(), std::size_t(2));
}

// "Calcola" and "&Esci" pressed with the mouse take the focus and are disabled
// for the run: the focus passes to no other control meanwhile (the report box
// would keep Enter from "Calcola", the path above the list would show selected),
// and "Calcola" has it back after the run, so Enter calculates again.
void TfrmMainKeyboardTest::runCommandsKeepTheFocus()
{
    TfrmMain& w = fixture_.Window();
    fixture_.AddThroughDialog(fixture_.Sheet(QStringLiteral("s.bmp"), 1500, 1500, 5000));
    // The window's own focus, whether or not it is active yet (a click on an
    // inactive window activates it and presses the button at once).
    QSignalSpy finished(&w, &TfrmMain::CalculationFinished);
    QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
    QVERIFY(w.IsCalculating());
    QVERIFY(w.focusWidget() != w.mem);
    QVERIFY(finished.wait(60000));
    QCOMPARE(w.focusWidget(), w.BitBtn1);

    QTest::keyClick(w.focusWidget(), Qt::Key_Return);
    QVERIFY(w.IsCalculating());
    QTest::mouseClick(w.BitBtn2, Qt::LeftButton); // "&Esci"
    QVERIFY(w.IsCalculating());
    QVERIFY(w.focusWidget() != w.txtimage);
    QCOMPARE(w.txtimage->selectedText(), QString());
    QTRY_VERIFY(!w.isVisible());
}

QTEST_MAIN(TfrmMainKeyboardTest)
#include "frmMain_keyboard_test.moc"
