// The main window's list: adding sheets by the picture dialog, a drop or a
// typed name; the numbers the rows keep; selecting, deleting and clearing;
// rows of files gone; a double click opening the viewer.

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <cstdio>

#include "app/frmMainUnit.h"
#include "app/report_box.h"
#include "testing/dialog_answers.h"
#include "testing/main_window_test.h"
#include "testing/main_window_steps.h"
#include "testing/modal_answer.h"
#include "viewer/sheet_viewer_window.h"

using tavo::TfrmMain;
using namespace tavo::testing;

class TfrmMainListTest : public MainWindowTest {
    Q_OBJECT

private slots:
    void numberingRule();
    void remembersTheLastRowReported();
    void deletionLeavesNoRowSelected();
    void clickingARowKeepsTheNumbersInView();
    void oneBadFileAddsNoRow();
    void severalFilesAreNotChecked();
    void typedNameOfAMissingFileIsTried();
    void aFileOfAnotherFormatSaysWhatItHolds();
    void droppedBitmapsAreAdded();
    void namesThatAreNotUtf8Load_data();
    void namesThatAreNotUtf8Load();
    void doubleClickOpensTheViewer();
    void rowsOfMissingFilesAreGreyed();
};

// Rows keep their numbers; the remembered position names whatever row moved
// into it; after a clear the numbers start again.
void TfrmMainListTest::numberingRule()
{
    TfrmMain& w = fixture_.Window();
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        fixture_.AddThroughDialog(fixture_.Sheet(QString::fromLatin1(name), 4, 3, 2));
    }
    QCOMPARE(Column(w.lista, 0), (QStringList{"1", "2", "3"}));
    QCOMPARE(w.txtimage->text(), fixture_.File(QStringLiteral("c.bmp")));
    QCOMPARE(w.lcount->text(), QStringLiteral("3"));

    // "Elimina selezionato" before any row was ever selected does nothing.
    w.SpeedButton2->click();
    QCOMPARE(w.lista->topLevelItemCount(), 3);

    fixture_.ClickRow(1);
    QCOMPARE(fixture_.SelectedIndex(), 1);
    w.SpeedButton2->click();
    QCOMPARE(Column(w.lista, 0), (QStringList{"1", "3"}));
    QCOMPARE(w.lcount->text(), QStringLiteral("2"));
    QCOMPARE(w.txtimage->text(), QString());
    QCOMPARE(fixture_.SelectedIndex(), 1);

    fixture_.AddThroughDialog(fixture_.Sheet(QStringLiteral("d.bmp"), 4, 3, 0));
    QCOMPARE(Column(w.lista, 0), (QStringList{"1", "3", "3"}));

    w.SpeedButton2->click();
    QCOMPARE(Column(w.lista, 0), (QStringList{"1", "3"}));
    QCOMPARE(Column(w.lista, 1),
             (QStringList{fixture_.File(QStringLiteral("a.bmp")),
                          fixture_.File(QStringLiteral("d.bmp"))}));
    QCOMPARE(fixture_.SelectedIndex(), 1);

    // The remembered position now lies past the end: nothing happens.
    w.SpeedButton2->click();
    QCOMPARE(w.lista->topLevelItemCount(), 1);
    w.SpeedButton2->click();
    QCOMPARE(Column(w.lista, 0), (QStringList{"1"}));
    QCOMPARE(w.lcount->text(), QStringLiteral("1"));

    w.SpeedButton1->click();
    QCOMPARE(w.lista->topLevelItemCount(), 0);
    QCOMPARE(w.lcount->text(), QStringLiteral("0"));
    QCOMPARE(w.txtimage->text(), QString());
    QCOMPARE(fixture_.SelectedIndex(), 1); // a clear does not touch it
    fixture_.AddThroughDialog(fixture_.Sheet(QStringLiteral("e.bmp"), 4, 3, 0));
    QCOMPARE(Column(w.lista, 0), (QStringList{"1"}));

    // Editing a number in place (F2 on the selected row) changes only its
    // text and refreshes the count display.
    QApplication::setActiveWindow(&w);
    fixture_.ClickRow(0);
    QTest::keyClick(w.lista, Qt::Key_F2);
    auto* editor = w.lista->findChild<QLineEdit*>();
    QVERIFY(editor != nullptr);
    editor->setText(QStringLiteral("7"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(Column(w.lista, 0), (QStringList{"7"})); // committed once the key is handled
    QCOMPARE(Column(w.lista, 1), (QStringList{fixture_.File(QStringLiteral("e.bmp"))}));
    QCOMPARE(w.lcount->text(), QStringLiteral("1"));
    QVERIFY(!w.IsCalculating()); // the editor took that Enter
    QCOMPARE(w.mem->Lines().size(), std::size_t(0));
}

// A click on another row reports the old row unselected first and the new one
// selected last; a click on an empty part keeps the last row remembered.
void TfrmMainListTest::remembersTheLastRowReported()
{
    TfrmMain& w = fixture_.Window();
    AnswerFileDialog(QStringLiteral("\"a.bmp\" \"b.bmp\" \"c.bmp\""), fixture_.FolderPath());
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        fixture_.Sheet(QString::fromLatin1(name), 2, 2, 0);
    }
    w.Button1->click();
    QCOMPARE(w.lista->topLevelItemCount(), 3);

    fixture_.ClickRow(2);
    QCOMPARE(fixture_.SelectedIndex(), 2);
    fixture_.ClickRow(0);
    QCOMPARE(fixture_.SelectedIndex(), 0);
    // A click below the last row.
    QTest::mouseClick(w.lista->viewport(), Qt::LeftButton, {},
                      QPoint(40, w.lista->viewport()->height() - 5));
    QCOMPARE(w.lista->selectedItems().size(), 0);
    QCOMPARE(fixture_.SelectedIndex(), 0);
    w.SpeedButton2->click();
    QCOMPARE(Column(w.lista, 1),
             (QStringList{fixture_.File(QStringLiteral("b.bmp")),
                          fixture_.File(QStringLiteral("c.bmp"))}));
}

// After a deletion no row looks selected unless the user selects it, so the
// row shown selected and the row remembered never differ.
void TfrmMainListTest::deletionLeavesNoRowSelected()
{
    TfrmMain& w = fixture_.Window();
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        fixture_.AddThroughDialog(fixture_.Sheet(QString::fromLatin1(name), 2, 2, 0));
    }
    fixture_.ClickRow(1);
    w.SpeedButton2->click();
    QCOMPARE(Column(w.lista, 0), (QStringList{"1", "3"}));
    QVERIFY(w.lista->selectedItems().isEmpty());

    // The last row goes: the view must not pick the row left on its own.
    fixture_.ClickRow(1);
    w.SpeedButton2->click();
    QCOMPARE(Column(w.lista, 0), (QStringList{"1"}));
    QVERIFY(w.lista->selectedItems().isEmpty());

    // So a click on the row left selects it, and it can be deleted.
    fixture_.ClickRow(0);
    QCOMPARE(fixture_.SelectedIndex(), 0);
    QCOMPARE(w.lista->selectedItems().size(), 1);
    w.SpeedButton2->click();
    QCOMPARE(w.lista->topLevelItemCount(), 0);
    QCOMPARE(w.lcount->text(), QStringLiteral("0"));
}

// Once the list scrolls, a click on a row's file or a move with the keys
// brings that row into view without scrolling the numbers out of it.
void TfrmMainListTest::clickingARowKeepsTheNumbersInView()
{
    TfrmMain& w = fixture_.Window();
    fixture_.Sheet(QStringLiteral("row.bmp"), 2, 2, 0);
    fixture_.AddThroughDialog(QStringLiteral("\"row.bmp\" ").repeated(12), fixture_.FolderPath());
    QScrollBar* across = w.lista->horizontalScrollBar();
    QTRY_VERIFY(w.lista->verticalScrollBar()->isVisible()); // laid out when shown
    QVERIFY(across->maximum() > 0);

    QTreeWidget* list = w.lista;
    for (int row : {0, 2}) {
        const QRect file = list->visualRect(list->model()->index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, file.center());
        QCOMPARE(fixture_.SelectedIndex(), row);
        QCOMPARE(across->value(), 0);
    }
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(fixture_.SelectedIndex(), 11);
    QCOMPARE(across->value(), 0);
    QVERIFY(list->verticalScrollBar()->value() > 0);
}

void TfrmMainListTest::oneBadFileAddsNoRow()
{
    TfrmMain& w = fixture_.Window();
    const QString good = fixture_.Sheet(QStringLiteral("good.bmp"), 3, 3, 1);
    fixture_.AddThroughDialog(good);
    QCOMPARE(w.txtimage->text(), good);

    const QString bad = fixture_.File(QStringLiteral("bad.bmp"));
    {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is no picture");
    }
    // This time the box is shown, and answered.
    tavo::ShellRecorder showing(tavo::ShellRecorder::Boxes::Show);
    const tavo::ScopedShell installed(showing);
    auto shown = std::make_shared<ShownBox>();
    AnswerMessageBox(shown);
    fixture_.AddThroughDialog(bad);
    QCOMPARE(shown->title, QStringLiteral("Lisanza"));
    QVERIFY(shown->critical);
    QVERIFY(shown->text.endsWith(QLatin1Char('.')));
    QCOMPARE(showing.events.size(), std::size_t(1));
    QCOMPARE(w.lista->topLevelItemCount(), 1);
    QCOMPARE(w.txtimage->text(), good);
    QCOMPARE(w.lcount->text(), QStringLiteral("1"));
}

void TfrmMainListTest::severalFilesAreNotChecked()
{
    TfrmMain& w = fixture_.Window();
    for (const char* name : {"x1.bmp", "x2.bmp"}) {
        QFile file(fixture_.File(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    fixture_.AddThroughDialog(QStringLiteral("\"x1.bmp\" \"x2.bmp\""), fixture_.FolderPath());
    QCOMPARE(Column(w.lista, 0), (QStringList{"1", "2"}));
    QCOMPARE(w.txtimage->text(), QStringLiteral("[2 files scelti]"));
    QCOMPARE(w.lcount->text(), QStringLiteral("2"));
}

void TfrmMainListTest::typedNameOfAMissingFileIsTried()
{
    fixture_.AddThroughDialog(fixture_.File(QStringLiteral("missing.bmp")));
    QCOMPARE(fixture_.DefaultErrors().size(), 1);
    QVERIFY(fixture_.DefaultErrors().first().contains(QStringLiteral("missing.bmp")));
    QCOMPARE(fixture_.Window().lista->topLevelItemCount(), 0);
    QCOMPARE(fixture_.Window().txtimage->text(), QString());
}

// A PNG named .tif fails with what the file holds, as lisanza-report says it.
void TfrmMainListTest::aFileOfAnotherFormatSaysWhatItHolds()
{
    TfrmMain& w = fixture_.Window();
    const QString png = fixture_.File(QStringLiteral("scan.tif"));
    QFile file(png);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    file.close();
    fixture_.AddThroughDialog(png);
    QCOMPARE(fixture_.DefaultErrors(),
             QStringList{QStringLiteral("the file holds a PNG picture, not a TIFF.")});
    QCOMPARE(w.lista->topLevelItemCount(), 0);
}

void TfrmMainListTest::droppedBitmapsAreAdded()
{
    TfrmMain& w = fixture_.Window();
    const auto drop = [&](const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls << QUrl::fromLocalFile(path);
        }
        data.setUrls(urls);
        return DropOnList(w, data);
    };
    const QString one = fixture_.Sheet(QStringLiteral("one.bmp"), 2, 2, 1);
    QVERIFY(drop({one}));
    QCOMPARE(w.txtimage->text(), one);
    QVERIFY(drop({fixture_.Sheet(QStringLiteral("p.bmp"), 2, 2, 0),
                  fixture_.File(QStringLiteral("notes.txt")),
                  fixture_.File(QStringLiteral("absent.bmp"))}));
    QCOMPARE(w.txtimage->text(), QStringLiteral("[2 files scelti]"));
    QCOMPARE(Column(w.lista, 0), (QStringList{"1", "2", "3"}));
    QVERIFY(!drop({fixture_.File(QStringLiteral("notes.txt"))}));
    QCOMPARE(w.lista->topLevelItemCount(), 3);
}

void TfrmMainListTest::namesThatAreNotUtf8Load_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("picture dialog") << "dialog";
    QTest::newRow("drop") << "drop";
    QTest::newRow("command line") << "command line";
}

// A file whose name is not UTF-8 ("p\xE0gina.bmp", an "à" in Latin-1) is
// opened by its own bytes, however it came, and the report names it by them
// as the headless tool does.
void TfrmMainListTest::namesThatAreNotUtf8Load()
{
    QFETCH(QString, way);
    TfrmMain& w = fixture_.Window();
    const std::string folder = Bytes(fixture_.FolderPath());
    const std::string path = folder + "/p\xE0gina.bmp";
    WriteFile(path, WriteSheet(FirstPixelsBlack(30, 20, 77), SheetForm::Rle8));
    // Qt cannot remove it by its name, so the folder could not go either.
    const auto removed = qScopeGuard([&] { std::remove(path.c_str()); });
    const QString shownName = QFile::decodeName(QByteArray::fromStdString(path));
    QVERIFY(!QFile::exists(shownName)); // the name as Qt shows it names no file

    if (way == "dialog") {
        // Qt's folder listings leave such a name out, so the user pastes it as
        // a terminal shows it, with U+FFFD for the byte.
        AnswerFileDialog(shownName);
        w.Button1->click();
    } else if (way == "drop") {
        QMimeData data;
        data.setData(QStringLiteral("text/uri-list"),
                     "file://" + QByteArray::fromStdString(path).toPercentEncoding("/") + "\r\n");
        QVERIFY(DropOnList(w, data));
    } else {
        w.AddSheetsOneByOne({path});
    }
    QCOMPARE(fixture_.DefaultErrors(), QStringList());
    QCOMPARE(w.lista->topLevelItemCount(), 1);
    QVERIFY(fixture_.Calculate());
    QCOMPARE(fixture_.DefaultErrors(), QStringList());
    QCOMPARE(w.mem->Lines().size(), std::size_t(19));
    QCOMPARE(w.mem->Lines()[6], "#1 - Nome file: " + path);

    // The shell hands the tool the name's bytes.
    QProcess report;
    report.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$1\"/p*gina.bmp"),
                  QStringLiteral(LISANZA_REPORT), fixture_.FolderPath()});
    QVERIFY(report.waitForFinished(30000));
    QCOMPARE(report.exitCode(), 0);
    QCOMPARE(report.readAllStandardOutput(), ReportBytes(*w.mem));
}

void TfrmMainListTest::doubleClickOpensTheViewer()
{
    TfrmMain& w = fixture_.Window();
    fixture_.AddThroughDialog(fixture_.Sheet(QStringLiteral("viewed.bmp"), 4, 4, 3));
    QWidget* viewer = OpenRow(w, 0);
    QVERIFY(viewer != nullptr);
    QCOMPARE(viewer->windowTitle(), QStringLiteral("viewed.bmp"));
    QVERIFY(viewer->parentWidget() == &w);
    QTreeWidget* list = w.lista;
    // The double click opens the sheet; it does not start editing the number.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    for (const QLineEdit* editor : list->viewport()->findChildren<QLineEdit*>()) {
        QVERIFY(!editor->isVisible());
    }
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("1"));
    QVERIFY(fixture_.DefaultErrors().isEmpty());
}

// A row whose file is gone is greyed, with a tooltip that says so, as the
// window becomes active again or after a run; it comes back when the file does.
void TfrmMainListTest::rowsOfMissingFilesAreGreyed()
{
    TfrmMain& w = fixture_.Window();
    const QString a = fixture_.Sheet(QStringLiteral("a.bmp"), 2, 2, 1);
    const QString b = fixture_.Sheet(QStringLiteral("b.bmp"), 2, 2, 1);
    fixture_.AddThroughDialog(QStringLiteral("\"a.bmp\" \"b.bmp\" \"gone.bmp\""),
                              fixture_.FolderPath());
    QCOMPARE(w.lista->topLevelItemCount(), 3);
    const QColor plain = w.lista->topLevelItem(0)->foreground(1).color();
    const auto greyed = [&w, plain](int row) {
        const QTreeWidgetItem* item = w.lista->topLevelItem(row);
        return item->foreground(0).color() != plain && item->foreground(1).color() != plain
            && item->toolTip(1).startsWith(QStringLiteral("File non trovato: "));
    };
    QVERIFY(!greyed(0) && !greyed(1) && greyed(2));
    QCOMPARE(w.lista->topLevelItem(2)->toolTip(0),
             QStringLiteral("File non trovato: ") + fixture_.File(QStringLiteral("gone.bmp")));

    QVERIFY(QFile::remove(b));
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&w);
    QTRY_VERIFY(greyed(1));
    QVERIFY(!greyed(0));
    QVERIFY(QFile::copy(a, b));
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&w);
    QTRY_VERIFY(!greyed(1));
}

QTEST_MAIN(TfrmMainListTest)
#include "frmMain_list_test.moc"
