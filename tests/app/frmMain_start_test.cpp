// The main window at a first start, its sheet type, and what the next start
// takes up again of the last.

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "app/frmMainUnit.h"
#include "app/picture_dialog.h"
#include "app/report_box.h"
#include "output/frmTargaUnit.h"
#include "output/remembered_settings.h"
#include "testing/dialog_answers.h"
#include "testing/main_window_test.h"
#include "testing/main_window_steps.h"
#include "testing/modal_answer.h"
#include "viewer/sheet_viewer_window.h"
#include "viewer/viewed_sheet.h"

using tavo::TfrmMain;
using namespace tavo::testing;

// Checks what the main window shows before anything is done in it, which code each sheet type
// picked from the keyboard gives, and which places and choices a later window takes up from an
// earlier one. The tests work through the fixture's window and read its public widgets directly.
// The last test builds further windows beside the fixture's own: what passes between them goes
// through the remembered settings, so each window is closed before its successor is built, and the
// settings folder is replaced only at the end.
class TfrmMainStartTest : public MainWindowTest {
    Q_OBJECT

private slots:
    void startUpState();
    void sheetTypePicks_data();
    void sheetTypePicks();
    void placesAndChoicesAreRememberedForTheNextStart();
};

// Nothing is clicked or added before the checks, so every value read here comes from building and
// showing the window alone.
void TfrmMainStartTest::startUpState()
{
    TfrmMain& w = fixture_.Window();
    QCOMPARE(w.windowTitle(), QStringLiteral("TAVO 1.2 - by Orvanni"));
    // The default size is the least; the window may grow and be maximised.
    QCOMPARE(w.size(), QSize(397, 495));
    QCOMPARE(w.minimumSize(), QSize(397, 495));
    QVERIFY(w.maximumWidth() > 397 && w.maximumHeight() > 495);
    QVERIFY(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!w.windowIcon().isNull());

    QCOMPARE(w.txtimage->text(), QString());
    QVERIFY(w.txtimage->isReadOnly());
    QCOMPARE(w.lcount->text(), QStringLiteral("0"));
    QCOMPARE(w.lcode->text(), QStringLiteral("0"));
    QCOMPARE(w.cbsorg->currentIndex(), 0);
    QCOMPARE(w.cbsorg->currentText(), QStringLiteral("Foglio senza ordine (ex: A4 bianco)"));
    QCOMPARE(w.cbsorg->count(), 6);
    QCOMPARE(w.cbsorg->view()->sizeHintForRow(0), 16);
    QCOMPARE(w.lprog->text(), QStringLiteral("Clicca su \"Calcola\" per ottenere la lisanza."));
    QCOMPARE(w.pbar->minimum(), 0);
    // A range of 100 holds only until sheets are processed: a finished run leaves the maximum at
    // its number of sheets, for instance 2 after two sheets.
    QCOMPARE(w.pbar->maximum(), 100);
    QCOMPARE(w.pbar->value(), 0);
    QCOMPARE(w.mem->toPlainText(), QString());
    QVERIFY(w.mem->isReadOnly());
    QCOMPARE(w.lrend->text(), QStringLiteral("0 mVok"));
    // Greek small letter eta, given by its code point so that the check does not depend on the
    // encoding of the source.
    QCOMPARE(w.Label5->text(), QString(QChar(0x03B7)));
    QCOMPARE(w.Label2->text(), QStringLiteral("L"));
    QCOMPARE(w.Label6->text(), QStringLiteral("="));
    QCOMPARE(w.Button1->text(), QStringLiteral("Aggiungi ..."));
    QCOMPARE(w.BitBtn1->text(), QStringLiteral("Calcola"));
    QCOMPARE(w.BitBtn2->text(), QStringLiteral("&Esci"));
    QCOMPARE(w.BitBtn3->text(), QStringLiteral("&About"));
    QCOMPARE(w.SpeedButton1->text(), QStringLiteral("Cancella lista"));
    QCOMPARE(w.SpeedButton2->text(), QStringLiteral("Elimina selezionato"));
    QCOMPARE(w.sbut->text(), QStringLiteral("Salva risultati"));
    QCOMPARE(w.sbut2->text(), QStringLiteral("Dati di targa"));
    QCOMPARE(w.sbutChart->text(), QStringLiteral("Grafico"));
    // Saving and the nameplate need a completed run, and there has been none yet.
    QVERIFY(!w.sbut->isEnabled());
    QVERIFY(!w.sbut2->isEnabled());
    QVERIFY(!w.sbutChart->isEnabled());
    QVERIFY(w.BitBtn1->isDefault());
    QVERIFY(w.BitBtn1->font().bold());
    QVERIFY(w.sbut2->font().bold() && w.sbutChart->font().bold());
    QVERIFY(w.lcount->font().bold() && w.lcode->font().bold() && w.lrend->font().bold());
    QCOMPARE(w.lista->headerItem()->text(0), QStringLiteral("N."));
    QCOMPARE(w.lista->headerItem()->text(1), QStringLiteral("File"));
    QCOMPARE(w.lista->header()->sectionSize(0), 30);
    QCOMPARE(w.lista->header()->sectionSize(1), 340);
    QCOMPARE(w.lista->topLevelItemCount(), 0);

    QCOMPARE(fixture_.SelectedIndex(), -1);
    const MainWindowFixture::StoredResult stored = fixture_.Stored();
    QCOMPARE(stored.pageCount, 0);
    QCOMPARE(stored.density, 0.0L);
    QCOMPARE(stored.writtenMpx, 0.0L);
    // Empty although lcode already shows "0": the label follows the pick, while the stored code
    // belongs to a completed run.
    QCOMPARE(stored.sheetCode, std::string());

    // The tab order, from the selected-file display round to "&Esci".
    QWidget* const order[] = {w.txtimage, w.Button1, w.lista,   w.cbsorg,
                              w.BitBtn1,  w.mem,     w.BitBtn3, w.BitBtn2};
    // Each pass walks from one expected tab stop to the next. The focus chain also holds widgets
    // that Tab does not reach, such as labels, so these are skipped. A tab stop that is not in the
    // list ends the walk early and fails the comparison.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QWidget* next = order[i - 1]->nextInFocusChain();
        while (next != order[i] && !(next->focusPolicy() & Qt::TabFocus)) {
            next = next->nextInFocusChain();
        }
        QCOMPARE(next, order[i]);
    }
    // The casts give the braced list one element type; from mixed widget pointers the loop could
    // not deduce it.
    for (QWidget* never : {static_cast<QWidget*>(w.SpeedButton1), static_cast<QWidget*>(w.sbut),
                           static_cast<QWidget*>(w.pbar), static_cast<QWidget*>(w.lcount),
                           static_cast<QWidget*>(w.sbutChart)}) {
        QVERIFY(!(never->focusPolicy() & Qt::TabFocus));
    }
}

void TfrmMainStartTest::sheetTypePicks_data()
{
    QTest::addColumn<QList<int>>("picks");
    QTest::addColumn<QString>("code");
    QTest::newRow("1 cm squares") << QList<int>{1} << "Q10";
    QTest::newRow("0.4 cm squares") << QList<int>{2} << "Q4";
    QTest::newRow("0.5 cm squares") << QList<int>{3} << "Q5";
    QTest::newRow("1 cm lines") << QList<int>{4} << "R10";
    QTest::newRow("any other") << QList<int>{5} << "Z";
    // Goes down to 2 and then up to 0. A lone pick of 0 would press no key, as the box starts
    // there, and would prove nothing about returning.
    QTest::newRow("back to plain") << QList<int>{2, 0} << "0";
}

// Each pick is reached one item at a time from wherever the last one ended, and only the code
// after the final pick is compared.
void TfrmMainStartTest::sheetTypePicks()
{
    QFETCH(QList<int>, picks);
    QFETCH(QString, code);
    QComboBox* cbsorg = fixture_.Window().cbsorg;
    cbsorg->setFocus();
    for (int pick : picks) {
        // The user steps through the items with the arrow keys.
        while (cbsorg->currentIndex() != pick) {
            // One key press moves one item, so a pick of 3 from the start takes three presses of
            // Down. The loop ends only if the pick is an existing index, 0 to 5 here.
            QTest::keyClick(cbsorg, cbsorg->currentIndex() < pick ? Qt::Key_Down : Qt::Key_Up);
        }
    }
    QCOMPARE(fixture_.Window().lcode->text(), code);
}

// The main window's size and place, the sheet type and the folder "Aggiungi
// ..." showed, the viewer's and the nameplate's size and place, are taken up
// again at the next start; a first start is as it always was.
void TfrmMainStartTest::placesAndChoicesAreRememberedForTheNextStart()
{
    TfrmMain& first = fixture_.Window();
    const QString scans = fixture_.File(QStringLiteral("scans"));
    QVERIFY(QDir().mkpath(scans));
    // The sheet lies in a subfolder, so the folder to be remembered differs from the fixture's
    // own, which is used further down as the wrong answer.
    WriteSheetFile(scans + QStringLiteral("/a.bmp"), 4, 4, 2);
    fixture_.AddThroughDialog(QStringLiteral("a.bmp"), scans);
    QCOMPARE(first.lista->topLevelItemCount(), 1);
    first.cbsorg->setCurrentIndex(2); // "Quadretti da 0,4 cm"
    QCOMPARE(first.lcode->text(), QStringLiteral("Q4"));
    first.resize(560, 540); // within the offscreen screen's 800 x 600
    first.move(31, 42);
    // The place is read back instead of repeating the numbers above, so the later comparison uses
    // what the window really got.
    const QRect mainPlace = first.geometry();
    first.close();

    // The viewer and the nameplate, moved and resized by the user.
    const tavo::SheetRef sheet{Bytes(scans + QStringLiteral("/a.bmp"))};
    auto* viewer = new tavo::viewer::SheetViewerWindow(sheet, nullptr);
    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    // Loading goes on after the window is shown; this handles events until it is over, and only
    // then is the place set.
    QTRY_VERIFY(!viewer->Loading());
    viewer->setGeometry(50, 60, 500, 400);
    // Must be read before close(), after which the pointer may no longer be used.
    const QRect viewerPlace = viewer->geometry();
    viewer->close(); // deletes itself
    QRect nameplatePlace;
    {
        tavo::TfrmTarga nameplate(&first);
        nameplate.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nameplate));
        nameplate.move(70, 80);
        // Kept outside the block, because the nameplate is destroyed at its end, before the second
        // one is made.
        nameplatePlace = nameplate.geometry();
        QTest::keyClick(&nameplate, Qt::Key_Escape);
        QVERIFY(!nameplate.isVisible());
    }

    // Qt's own dialogs start where the last one was: elsewhere now.
    QFileDialog elsewhere;
    // With Qt's own last folder pointing here, the second window can open on "scans" only by way
    // of the remembered folder.
    elsewhere.setDirectory(fixture_.FolderPath());
    QCOMPARE(tavo::remembered::LastFolder(), QDir(scans).absolutePath());
    TfrmMain second;
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QCOMPARE(second.geometry(), mainPlace);
    QCOMPARE(second.cbsorg->currentIndex(), 2);
    QCOMPARE(second.lcode->text(), QStringLiteral("Q4"));
    QCOMPARE(second.open->directory().absolutePath(), QDir(scans).absolutePath());
    auto* viewerAgain = new tavo::viewer::SheetViewerWindow(sheet, nullptr);
    viewerAgain->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewerAgain));
    QTRY_VERIFY(!viewerAgain->Loading());
    // Compared once loading is over, so a load that changed the window's size would be noticed
    // too.
    QCOMPARE(viewerAgain->geometry(), viewerPlace);
    viewerAgain->close();
    tavo::TfrmTarga nameplateAgain(&second);
    nameplateAgain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&nameplateAgain));
    QCOMPARE(nameplateAgain.geometry(), nameplatePlace);
    nameplateAgain.close();
    // Closed before the settings are replaced, so that anything stored on closing does not land in
    // the fresh folder.
    second.close();

    // A fresh settings folder is a first start: the default size, plain paper.
    fixture_.FreshSettings();
    TfrmMain fresh;
    // This window is never shown: its default size and sheet type must already be there once it is
    // built.
    QCOMPARE(fresh.size(), QSize(397, 495));
    QCOMPARE(fresh.cbsorg->currentIndex(), 0);
    QCOMPARE(fresh.lcode->text(), QStringLiteral("0"));
    QCOMPARE(tavo::remembered::LastFolder(), QString());
    // -1 means that no type is remembered, as distinct from 0, which is a real pick; the box still
    // shows item 0 in both cases.
    QCOMPARE(tavo::remembered::SheetType(), -1);
}

// Supplies main() for this test program; the .moc include below is needed because the Q_OBJECT
// class is defined in a source file, not in a header.
QTEST_MAIN(TfrmMainStartTest)
#include "frmMain_start_test.moc"
