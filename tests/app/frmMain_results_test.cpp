// The results of a run in the main window: the report box, saving the report
// through the real dialog (in Italian, as the window speaks), the nameplate.

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "app/frmMainUnit.h"
#include "app/report_box.h"
#include "output/frmTargaUnit.h"
#include "testing/dialog_answers.h"
#include "testing/main_window_test.h"
#include "testing/main_window_steps.h"
#include "testing/modal_answer.h"

using tavo::TfrmMain;
using namespace tavo::testing;

class TfrmMainResultsTest : public MainWindowTest {
    Q_OBJECT

private slots:
    void savingThroughTheRealDialog();
    void qtDialogsSpeakItalian();
    void reportBoxAnswersTheKeyboard();
    void nameplateShowsTheLastCompletedCalculation();
};

void TfrmMainResultsTest::savingThroughTheRealDialog()
{
    TfrmMain& w = fixture_.Window();
    const QString first = fixture_.Sheet(QStringLiteral("s1.bmp"), 100, 50, 0);
    // A path beyond ASCII is saved as the file system's bytes.
    const QString second = fixture_.Sheet(QStringLiteral("p\u00e0gina 2.bmp"), 30, 20, 77,
                                          tavo::testing::SheetForm::Rle8);
    fixture_.AddThroughDialog(QStringLiteral("\"s1.bmp\" \"p\u00e0gina 2.bmp\""),
                              fixture_.FolderPath());
    QVERIFY(fixture_.Calculate());
    QCOMPARE(w.mem->Lines().size(), std::size_t(29));

    const QString target = fixture_.File(QStringLiteral("report.txt"));
    AnswerFileDialog(fixture_.File(QStringLiteral("report")));
    w.sbut->click();
    // Announced, then opened.
    using Kind = tavo::ShellRecorder::Kind;
    QCOMPARE(fixture_.Shell().events.size(), std::size_t(2));
    QVERIFY(fixture_.Shell().events[0].kind == Kind::InformationBox);
    QCOMPARE(fixture_.Shell().events[0].text, QStringLiteral("File creato correttamente."));
    QVERIFY(fixture_.Shell().events[1].kind == Kind::Open);
    QCOMPARE(fixture_.Shell().events[1].url, QUrl::fromLocalFile(target));

    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QCOMPARE(saved, ReportBytes(*w.mem));

    // The same bytes as the headless report of the same sheets.
    QProcess report;
    report.start(QStringLiteral(LISANZA_REPORT), {first, second});
    QVERIFY(report.waitForFinished(30000));
    QCOMPARE(report.exitCode(), 0);
    QCOMPARE(report.readAllStandardOutput(), saved);

    // The next save proposes the path chosen the first time.
    auto proposed = std::make_shared<QString>();
    AnswerFileDialog(QString(), QString(), proposed);
    w.sbut->click();
    QCOMPARE(*proposed, QStringLiteral("report.txt"));
    QCOMPARE(fixture_.Shell().events.size(), std::size_t(2)); // cancelled: nothing more

    // Replacing a file asks first; the longer old content is gone entirely.
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(10000, 'x'));
    }
    auto asked = std::make_shared<QString>();
    tavo::testing::AnswerModal<QMessageBox>([asked](QMessageBox* question) {
        *asked = question->text();
        question->button(QMessageBox::Yes)->click();
    });
    AnswerFileDialog(target);
    w.sbut->click();
    QVERIFY(asked->contains(QStringLiteral("report.txt")));
    QCOMPARE(fixture_.Shell().events.size(), std::size_t(4));
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved);

    // A file that cannot be created: the default error box, no announcement.
    const QString unwritable = fixture_.File(QStringLiteral("no-such-folder/report.txt"));
    AnswerFileDialog(unwritable);
    w.sbut->click();
    QCOMPARE(fixture_.DefaultErrors(),
             QStringList{QStringLiteral("Cannot create file ") + unwritable + "."});
    QCOMPARE(fixture_.Shell().events.size(), std::size_t(5));
}

// Qt's own dialogs read in Italian, as the window does: the save dialog's
// buttons, the kinds of its entries and the question before a file is replaced.
void TfrmMainResultsTest::qtDialogsSpeakItalian()
{
    TfrmMain& w = fixture_.Window();
    fixture_.AddThroughDialog(fixture_.Sheet(QStringLiteral("s.bmp"), 2, 2, 1));
    QVERIFY(fixture_.Calculate());
    const QString target = fixture_.File(QStringLiteral("report.txt"));
    {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
    }
    const auto plain = [](const QAbstractButton* button) {
        return button != nullptr ? button->text().remove(QLatin1Char('&')) : QString();
    };
    QStringList buttons;
    QStringList kinds; // of a folder and of the root, in the dialog's "Tipo" column
    QString question;
    tavo::testing::AnswerModal<QMessageBox>([&](QMessageBox* box) {
        question = box->text();
        buttons << plain(box->button(QMessageBox::Yes)) << plain(box->button(QMessageBox::No));
        box->button(QMessageBox::Yes)->click();
    });
    tavo::testing::AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        buttons << plain(box->button(QDialogButtonBox::Save))
                << plain(box->button(QDialogButtonBox::Cancel));
        const QAbstractFileIconProvider* names =
            dialog->findChild<QFileSystemModel*>()->iconProvider();
        kinds << names->type(QFileInfo(fixture_.FolderPath()))
              << names->type(QFileInfo(QDir::rootPath()));
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(target);
        box->button(QDialogButtonBox::Save)->click();
    });
    w.sbut->click();
    QCOMPARE(buttons, (QStringList{"Salva", "Annulla", QString::fromUtf8("S\u00ec"), "No"}));
    QCOMPARE(kinds, (QStringList{"Cartella", QString::fromUtf8("Unit\u00e0")}));
    QVERIFY2(!question.contains(QStringLiteral("already exists")), qPrintable(question));
    QVERIFY(question.contains(QStringLiteral("report.txt")));
}

// The report box takes the caret keys and can be selected from the keyboard,
// and stays read-only.
void TfrmMainResultsTest::reportBoxAnswersTheKeyboard()
{
    TfrmMain& w = fixture_.Window();
    fixture_.AddThroughDialog(fixture_.Sheet(QStringLiteral("s.bmp"), 20, 20, 10));
    QVERIFY(fixture_.Calculate());
    const QString shown = w.mem->toPlainText();
    const auto lines = w.mem->Lines();
    QScrollBar* down = w.mem->verticalScrollBar();
    QVERIFY(down->maximum() > 0);

    QApplication::setActiveWindow(&w);
    w.mem->setFocus();
    QTest::keyClick(w.mem, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(down->value(), 0);
    QVERIFY(w.mem->textCursor().atStart());
    QTest::keyClick(w.mem, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(down->value(), down->maximum());
    QVERIFY(w.mem->textCursor().atEnd());
    QTest::keyClick(w.mem, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.mem->textCursor().selectedText().size(), shown.size());
    QCOMPARE(down->value(), 0);

    QTest::keyClicks(w.mem, QStringLiteral("xy"));
    QTest::keyClick(w.mem, Qt::Key_Delete);
    QTest::keyClick(w.mem, Qt::Key_Return);
    QCOMPARE(w.mem->toPlainText(), shown);
    QCOMPARE(w.mem->Lines(), lines);
}

// Each press makes a fresh nameplate from the last completed calculation; it
// is gone once closed.
void TfrmMainResultsTest::nameplateShowsTheLastCompletedCalculation()
{
    TfrmMain& w = fixture_.Window();
    fixture_.AddThroughDialog(
        fixture_.Sheet(QStringLiteral("half.bmp"), 4, 2, 4, tavo::testing::SheetForm::Mono1));
    w.cbsorg->setCurrentIndex(1);
    QVERIFY(fixture_.Calculate());
    w.cbsorg->setCurrentIndex(5); // picked after the run: not on the nameplate

    QList<tavo::TfrmTarga*> seen;
    QStringList values;
    for (int press = 0; press < 2; ++press) {
        tavo::testing::AnswerModal<tavo::TfrmTarga>([&](tavo::TfrmTarga* nameplate) {
            seen << nameplate;
            values = QStringList{nameplate->lt1->text(), nameplate->lt2->text(),
                                 nameplate->lt3->text(), nameplate->lt4->text()};
            QCOMPARE(nameplate->parentWidget(), &w);
            nameplate->BitBtn1->click();
        });
        w.sbut2->click();
        QCOMPARE(values, (QStringList{"1000 mVok", "4E-6 Mpx", "1", "Q10"}));
    }
    QCOMPARE(seen.size(), 2);
    QVERIFY(w.findChildren<tavo::TfrmTarga*>().isEmpty());
}

QTEST_MAIN(TfrmMainResultsTest)
#include "frmMain_results_test.moc"
