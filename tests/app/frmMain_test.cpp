#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QScopeGuard>
#include <QTimer>
#include <QPointer>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <system_error>
#include <thread>

#include "app/calculation_runner.h"
#include "app/command_line.h"
#include "app/frmMainUnit.h"
#include "app/picture_dialog.h"
#include "app/qt_translations.h"
#include "app/report_box.h"
#include "chart/chart_window.h"
#include "output/frmTargaUnit.h"
#include "output/remembered_settings.h"
#include "output/web_settings.h"
#include "testing/scratch_settings.h"
#include "testing/sheet_writer.h"
#include "testing/shell_recorder.h"
#include "tests/app/window_test_support.h"
#include "viewer/sheet_viewer_window.h"
#include "viewer/viewed_sheet.h"

using tavo::TfrmMain;
using tavo::testing::AnswerFileDialog;
using tavo::testing::AnswerMessageBox;
using tavo::testing::ShownBox;

namespace {

// A sheet of width x height whose first `black` pixels (row by row from the
// top) are black, in the given form.
void WriteSheet(const QString& path, int width, int height, std::int64_t black,
    tavo::testing::SheetForm form = tavo::testing::SheetForm::Rgb24)
{
    auto mask = tavo::testing::Mask::Blank(width, height);
    for (std::int64_t i = 0; i < black; ++i) {
        mask.black[std::size_t(i)] = true;
    }
    tavo::testing::WriteFile(
        QFile::encodeName(path).toStdString(), tavo::testing::WriteSheet(mask, form));
}

// A path as the file system's bytes.
std::string Bytes(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Drags data onto the list and drops it there; gives whether the list took it.
bool DropOnList(TfrmMain& window, QMimeData& data)
{
    QWidget* target = window.lista->viewport();
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return enter.isAccepted();
}

QStringList Column(const QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        texts << list->topLevelItem(i)->text(column);
    }
    return texts;
}

QStringList ReportLines(const tavo::ReportBox* report)
{
    QStringList lines;
    for (const std::string& line : report->Lines()) {
        lines << QString::fromStdString(line);
    }
    return lines;
}

// Records the shell's calls. For each default error box it also notes how many
// report lines the window held at that moment.
class WindowShell final : public tavo::ShellRecorder {
public:
    using ShellRecorder::ShellRecorder;

    void DefaultErrorBox(const QString& text) override
    {
        reportLinesAtBox.push_back(window != nullptr ? window->mem->Lines().size() : 0);
        ShellRecorder::DefaultErrorBox(text);
    }

    const TfrmMain* window = nullptr;
    std::vector<std::size_t> reportLinesAtBox;
};

// What the user has open when a run ends after "&Esci".
enum class OpenMeanwhile { SaveDialog, Nameplate, HtmlExport, SheetViewer, FailedRunBox };

} // namespace

class TfrmMainTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startUpState();
    void controlPlaces_data();
    void controlPlaces();
    void sheetTypePicks_data();
    void sheetTypePicks();
    void numberingRule();
    void remembersTheLastRowReported();
    void oneBadFileAddsNoRow();
    void severalFilesAreNotChecked();
    void typedNameOfAMissingFileIsTried();
    void droppedBitmapsAreAdded();
    void doubleClickOpensTheViewer();
    void enterRunsCalcola();
    void fullCalculation();
    void failingSecondSheet();
    void savingThroughTheRealDialog();
    void aboutAndExitAnswerTheirKeys();
    void nameplateShowsTheLastCompletedCalculation();
    void closingDuringARunWaitsForItsEnd();
    void exitDuringARunWaitsForTheUsersDialog_data();
    void exitDuringARunWaitsForTheUsersDialog();
    void eventLoopKeepsTickingDuringARun();
    void withoutAWorkerTheRunGoesOnTheWindowsThread();
    void closingTheWindowStopsARunUnderWay();
    void runCommandsKeepTheFocus();
    void deletionLeavesNoRowSelected();
    void clickingARowKeepsTheNumbersInView();
    void reportBoxAnswersTheKeyboard();
    void qtDialogsSpeakItalian();
    void progressKeepsItsPositionUntilTheFirstSheet();
    void namesThatAreNotUtf8Load_data();
    void namesThatAreNotUtf8Load();
    void commandLineSheetsAreAddedOneByOne();
    void commandLineRequests_data();
    void commandLineRequests();
    void helpAndVersionNeedNoDisplay_data();
    void helpAndVersionNeedNoDisplay();
    void theWindowGrows();
    void placesAndChoicesAreRememberedForTheNextStart();
    void everyTextShowsWhole();
    void aFailedSheetIsShownInTheList();
    void rowsOfMissingFilesAreGreyed();
    void keyboardCommands();
    void aFileOfAnotherFormatSaysWhatItHolds();

private:
    // Adds files through the real picture dialog, typed into its name field.
    void AddThroughDialog(const QString& typed, const QString& folder = QString());
    void ClickRow(int row);
    // Presses "Calcola" and waits for the run's end.
    void Calculate();
    QString Sheet(const QString& name, int width, int height, std::int64_t black,
        tavo::testing::SheetForm form = tavo::testing::SheetForm::Rgb24);
    // The default error boxes the shell was asked for, in order.
    QStringList DefaultErrors() const;

    std::int32_t SelectedIndex() const { return window_->FSelectedIndex; }

    // A first start's settings, never the user's.
    std::unique_ptr<tavo::testing::ScratchSettings> settings_;
    std::unique_ptr<QTemporaryDir> folder_;
    // Boxes are recorded, not shown, and nothing is handed to the desktop.
    std::unique_ptr<WindowShell> shell_;
    std::unique_ptr<tavo::ScopedShell> shellInstalled_;
    std::unique_ptr<TfrmMain> window_;
};

void TfrmMainTest::initTestCase()
{
    // As the program does at start-up.
    QVERIFY(tavo::LoadQtTranslations());
}

void TfrmMainTest::init()
{
    settings_ = std::make_unique<tavo::testing::ScratchSettings>();
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    shell_ = std::make_unique<WindowShell>();
    shellInstalled_ = std::make_unique<tavo::ScopedShell>(*shell_);
    window_ = std::make_unique<TfrmMain>();
    shell_->window = window_.get();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TfrmMainTest::cleanup()
{
    QCOMPARE(tavo::testing::ForgetPendingAnswers(), 0);
    window_.reset();
    shellInstalled_.reset();
    shell_.reset();
    QVERIFY2(QApplication::activeModalWidget() == nullptr, "a dialog was left open");
    folder_.reset();
    settings_.reset();
}

QString TfrmMainTest::Sheet(
    const QString& name, int width, int height, std::int64_t black, tavo::testing::SheetForm form)
{
    const QString path = folder_->filePath(name);
    WriteSheet(path, width, height, black, form);
    return path;
}

QStringList TfrmMainTest::DefaultErrors() const
{
    QStringList texts;
    for (const auto& event : shell_->events) {
        if (event.kind == tavo::ShellRecorder::Kind::DefaultErrorBox) {
            texts << event.text;
        }
    }
    return texts;
}

void TfrmMainTest::AddThroughDialog(const QString& typed, const QString& folder)
{
    AnswerFileDialog(typed, folder);
    window_->Button1->click();
}

void TfrmMainTest::ClickRow(int row)
{
    QTreeWidget* list = window_->lista;
    const QRect place = list->visualItemRect(list->topLevelItem(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
}

void TfrmMainTest::Calculate()
{
    QSignalSpy finished(window_.get(), &TfrmMain::CalculationFinished);
    window_->BitBtn1->click();
    QVERIFY(finished.count() == 1 || finished.wait(60000));
}

void TfrmMainTest::startUpState()
{
    TfrmMain& w = *window_;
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
    QCOMPARE(w.pbar->maximum(), 100);
    QCOMPARE(w.pbar->value(), 0);
    QCOMPARE(w.mem->toPlainText(), QString());
    QVERIFY(w.mem->isReadOnly());
    QCOMPARE(w.lrend->text(), QStringLiteral("0 mVok"));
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

    QCOMPARE(SelectedIndex(), -1);
    QCOMPARE(w.FPageCount, 0);
    QCOMPARE(w.FDensity, 0.0L);
    QCOMPARE(w.FWrittenMpx, 0.0L);
    QCOMPARE(w.FSheetCode, std::string());

    // The tab order, from the selected-file display round to "&Esci".
    QWidget* const order[] = {
        w.txtimage, w.Button1, w.lista, w.cbsorg, w.BitBtn1, w.mem, w.BitBtn3, w.BitBtn2};
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QWidget* next = order[i - 1]->nextInFocusChain();
        while (next != order[i] && !(next->focusPolicy() & Qt::TabFocus)) {
            next = next->nextInFocusChain();
        }
        QCOMPARE(next, order[i]);
    }
    for (QWidget* never : {static_cast<QWidget*>(w.SpeedButton1), static_cast<QWidget*>(w.sbut),
             static_cast<QWidget*>(w.pbar), static_cast<QWidget*>(w.lcount),
             static_cast<QWidget*>(w.sbutChart)}) {
        QVERIFY(!(never->focusPolicy() & Qt::TabFocus));
    }
}

void TfrmMainTest::controlPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    // clang-format off
    const std::pair<const char*, QRect> places[] = {
        {"GroupBox1", {0, 0, 393, 489}},       {"txtimage", {8, 34, 297, 21}},
        {"Button1", {310, 32, 75, 25}},        {"lista", {8, 77, 377, 124}},
        {"SpeedButton1", {10, 205, 119, 22}},  {"SpeedButton2", {138, 205, 119, 22}},
        {"cbsorg", {8, 246, 281, 22}},         {"pbar", {8, 289, 281, 17}},
        {"BitBtn1", {296, 283, 89, 25}},       {"mem", {8, 328, 377, 65}},
        {"Label5", {24, 415, 11, 20}},         {"Bevel2", {8, 448, 377, 2}},
        {"sbut", {16, 456, 81, 22}},           {"sbut2", {104, 456, 113, 22}},
        {"BitBtn3", {224, 456, 75, 25}},       {"BitBtn2", {307, 456, 75, 25}},
        {"sbutChart", {301, 416, 81, 22}},
    };
    for (const auto& [name, place] : places) {
        QTest::newRow(name) << QString::fromLatin1(name) << place;
    }
    const std::pair<const char*, QPoint> labels[] = {
        {"Label1", {8, 16}},   {"Label7", {8, 60}},   {"lcount", {193, 61}}, {"Label8", {8, 230}},
        {"Label9", {297, 230}}, {"lcode", {299, 250}}, {"lprog", {8, 272}},  {"Label3", {8, 312}},
        {"Label4", {8, 398}},  {"Label2", {32, 428}}, {"Label6", {54, 421}}, {"lrend", {64, 421}},
    };
    // clang-format on
    for (const auto& [name, at] : labels) {
        QTest::newRow(name) << QString::fromLatin1(name) << QRect(at, QSize());
    }
}

void TfrmMainTest::controlPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    auto* control = window_->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    if (place.size().isEmpty()) {
        // A label: its place, and room for its whole text inside the frame.
        QCOMPARE(control->pos(), place.topLeft());
        auto* label = qobject_cast<QLabel*>(control);
        QVERIFY(label != nullptr);
        QVERIFY(label->width() >= label->sizeHint().width());
        QVERIFY(label->x() + label->sizeHint().width() <= 393);
        return;
    }
    QCOMPARE(control->geometry(), place);
}

void TfrmMainTest::sheetTypePicks_data()
{
    QTest::addColumn<QList<int>>("picks");
    QTest::addColumn<QString>("code");
    QTest::newRow("1 cm squares") << QList<int>{1} << "Q10";
    QTest::newRow("0.4 cm squares") << QList<int>{2} << "Q4";
    QTest::newRow("0.5 cm squares") << QList<int>{3} << "Q5";
    QTest::newRow("1 cm lines") << QList<int>{4} << "R10";
    QTest::newRow("any other") << QList<int>{5} << "Z";
    QTest::newRow("back to plain") << QList<int>{2, 0} << "0";
}

void TfrmMainTest::sheetTypePicks()
{
    QFETCH(QList<int>, picks);
    QFETCH(QString, code);
    QComboBox* cbsorg = window_->cbsorg;
    cbsorg->setFocus();
    for (int pick : picks) {
        // The user steps through the items with the arrow keys.
        while (cbsorg->currentIndex() != pick) {
            QTest::keyClick(cbsorg, cbsorg->currentIndex() < pick ? Qt::Key_Down : Qt::Key_Up);
        }
    }
    QCOMPARE(window_->lcode->text(), code);
}

// Rows keep their numbers; the remembered position names whatever row moved
// into it; after a clear the numbers start again.
void TfrmMainTest::numberingRule()
{
    TfrmMain& w = *window_;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        AddThroughDialog(Sheet(QString::fromLatin1(name), 4, 3, 2));
    }
    QCOMPARE(Column(w.lista, 0), (QStringList{"1", "2", "3"}));
    QCOMPARE(w.txtimage->text(), folder_->filePath(QStringLiteral("c.bmp")));
    QCOMPARE(w.lcount->text(), QStringLiteral("3"));

    // "Elimina selezionato" before any row was ever selected does nothing.
    w.SpeedButton2->click();
    QCOMPARE(w.lista->topLevelItemCount(), 3);

    ClickRow(1);
    QCOMPARE(SelectedIndex(), 1);
    w.SpeedButton2->click();
    QCOMPARE(Column(w.lista, 0), (QStringList{"1", "3"}));
    QCOMPARE(w.lcount->text(), QStringLiteral("2"));
    QCOMPARE(w.txtimage->text(), QString());
    QCOMPARE(SelectedIndex(), 1);

    AddThroughDialog(Sheet(QStringLiteral("d.bmp"), 4, 3, 0));
    QCOMPARE(Column(w.lista, 0), (QStringList{"1", "3", "3"}));

    w.SpeedButton2->click();
    QCOMPARE(Column(w.lista, 0), (QStringList{"1", "3"}));
    QCOMPARE(Column(w.lista, 1),
        (QStringList{folder_->filePath(QStringLiteral("a.bmp")),
            folder_->filePath(QStringLiteral("d.bmp"))}));
    QCOMPARE(SelectedIndex(), 1);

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
    QCOMPARE(SelectedIndex(), 1); // a clear does not touch it
    AddThroughDialog(Sheet(QStringLiteral("e.bmp"), 4, 3, 0));
    QCOMPARE(Column(w.lista, 0), (QStringList{"1"}));

    // Editing a number in place (F2 on the selected row) changes only its
    // text and refreshes the count display.
    QApplication::setActiveWindow(&w);
    ClickRow(0);
    QTest::keyClick(w.lista, Qt::Key_F2);
    auto* editor = w.lista->findChild<QLineEdit*>();
    QVERIFY(editor != nullptr);
    editor->setText(QStringLiteral("7"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(Column(w.lista, 0), (QStringList{"7"})); // committed once the key is handled
    QCOMPARE(Column(w.lista, 1), (QStringList{folder_->filePath(QStringLiteral("e.bmp"))}));
    QCOMPARE(w.lcount->text(), QStringLiteral("1"));
    QVERIFY(!w.IsCalculating()); // the editor took that Enter
    QCOMPARE(w.mem->Lines().size(), std::size_t(0));
}

// A click on another row reports the old row unselected first and the new one
// selected last; a click on an empty part keeps the last row remembered.
void TfrmMainTest::remembersTheLastRowReported()
{
    TfrmMain& w = *window_;
    AnswerFileDialog(QStringLiteral("\"a.bmp\" \"b.bmp\" \"c.bmp\""), folder_->path());
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        Sheet(QString::fromLatin1(name), 2, 2, 0);
    }
    w.Button1->click();
    QCOMPARE(w.lista->topLevelItemCount(), 3);

    ClickRow(2);
    QCOMPARE(SelectedIndex(), 2);
    ClickRow(0);
    QCOMPARE(SelectedIndex(), 0);
    // A click below the last row.
    QTest::mouseClick(
        w.lista->viewport(), Qt::LeftButton, {}, QPoint(40, w.lista->viewport()->height() - 5));
    QCOMPARE(w.lista->selectedItems().size(), 0);
    QCOMPARE(SelectedIndex(), 0);
    w.SpeedButton2->click();
    QCOMPARE(Column(w.lista, 1),
        (QStringList{folder_->filePath(QStringLiteral("b.bmp")),
            folder_->filePath(QStringLiteral("c.bmp"))}));
}

void TfrmMainTest::oneBadFileAddsNoRow()
{
    TfrmMain& w = *window_;
    const QString good = Sheet(QStringLiteral("good.bmp"), 3, 3, 1);
    AddThroughDialog(good);
    QCOMPARE(w.txtimage->text(), good);

    const QString bad = folder_->filePath(QStringLiteral("bad.bmp"));
    {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is no picture");
    }
    // This time the box is shown, and answered.
    WindowShell showing(tavo::ShellRecorder::Boxes::Show);
    const tavo::ScopedShell installed(showing);
    auto shown = std::make_shared<ShownBox>();
    AnswerMessageBox(shown);
    AddThroughDialog(bad);
    QCOMPARE(shown->title, QStringLiteral("Lisanza"));
    QVERIFY(shown->critical);
    QVERIFY(shown->text.endsWith(QLatin1Char('.')));
    QCOMPARE(showing.events.size(), std::size_t(1));
    QCOMPARE(w.lista->topLevelItemCount(), 1);
    QCOMPARE(w.txtimage->text(), good);
    QCOMPARE(w.lcount->text(), QStringLiteral("1"));
}

void TfrmMainTest::severalFilesAreNotChecked()
{
    TfrmMain& w = *window_;
    for (const char* name : {"x1.bmp", "x2.bmp"}) {
        QFile file(folder_->filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    AddThroughDialog(QStringLiteral("\"x1.bmp\" \"x2.bmp\""), folder_->path());
    QCOMPARE(Column(w.lista, 0), (QStringList{"1", "2"}));
    QCOMPARE(w.txtimage->text(), QStringLiteral("[2 files scelti]"));
    QCOMPARE(w.lcount->text(), QStringLiteral("2"));
}

void TfrmMainTest::typedNameOfAMissingFileIsTried()
{
    AddThroughDialog(folder_->filePath(QStringLiteral("missing.bmp")));
    QCOMPARE(DefaultErrors().size(), 1);
    QVERIFY(DefaultErrors().first().contains(QStringLiteral("missing.bmp")));
    QCOMPARE(window_->lista->topLevelItemCount(), 0);
    QCOMPARE(window_->txtimage->text(), QString());
}

void TfrmMainTest::droppedBitmapsAreAdded()
{
    TfrmMain& w = *window_;
    const auto drop = [&](const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths) {
            urls << QUrl::fromLocalFile(path);
        }
        data.setUrls(urls);
        return DropOnList(w, data);
    };
    const QString one = Sheet(QStringLiteral("one.bmp"), 2, 2, 1);
    QVERIFY(drop({one}));
    QCOMPARE(w.txtimage->text(), one);
    QVERIFY(drop(
        {Sheet(QStringLiteral("p.bmp"), 2, 2, 0), folder_->filePath(QStringLiteral("notes.txt")),
            folder_->filePath(QStringLiteral("absent.bmp"))}));
    QCOMPARE(w.txtimage->text(), QStringLiteral("[2 files scelti]"));
    QCOMPARE(Column(w.lista, 0), (QStringList{"1", "2", "3"}));
    QVERIFY(!drop({folder_->filePath(QStringLiteral("notes.txt"))}));
    QCOMPARE(w.lista->topLevelItemCount(), 3);
}

void TfrmMainTest::doubleClickOpensTheViewer()
{
    TfrmMain& w = *window_;
    AddThroughDialog(Sheet(QStringLiteral("viewed.bmp"), 4, 4, 3));
    ClickRow(0);
    QTreeWidget* list = w.lista;
    const QRect place = list->visualItemRect(list->topLevelItem(0));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place.center());

    QWidget* viewer = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == QStringLiteral("viewed.bmp")) {
            viewer = widget;
        }
    }
    QVERIFY(viewer != nullptr);
    QVERIFY(viewer->parentWidget() == &w);
    // The double click opens the sheet; it does not start editing the number.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    for (const QLineEdit* editor : list->viewport()->findChildren<QLineEdit*>()) {
        QVERIFY(!editor->isVisible());
    }
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("1"));
    QVERIFY(DefaultErrors().isEmpty());
}

void TfrmMainTest::enterRunsCalcola()
{
    TfrmMain& w = *window_;
    AddThroughDialog(Sheet(QStringLiteral("s.bmp"), 2, 2, 1));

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

void TfrmMainTest::fullCalculation()
{
    TfrmMain& w = *window_;
    const QString first = Sheet(QStringLiteral("first.bmp"), 100, 100, 1000);
    const QString second = Sheet(QStringLiteral("second.bmp"), 200, 100, 0);
    AddThroughDialog(QStringLiteral("\"first.bmp\" \"second.bmp\""), folder_->path());
    QCOMPARE(Column(w.lista, 1), (QStringList{first, second}));

    w.cbsorg->setCurrentIndex(3);
    QSignalSpy finished(&w, &TfrmMain::CalculationFinished);
    w.BitBtn1->click();
    // A pick while the run goes on: the run ends after it, so it keeps this code.
    w.cbsorg->setCurrentIndex(4);
    // The list commands and "Calcola" wait for the run's end.
    for (QWidget* command : {static_cast<QWidget*>(w.BitBtn1), static_cast<QWidget*>(w.Button1),
             static_cast<QWidget*>(w.SpeedButton1), static_cast<QWidget*>(w.SpeedButton2)}) {
        QVERIFY(!command->isEnabled());
    }
    QVERIFY(finished.count() == 1 || finished.wait(30000));

    const QStringList report = ReportLines(w.mem);
    QCOMPARE(report.size(), 9 + 10 * 2);
    QCOMPARE(report[4], QStringLiteral("N. di files processati: 2"));
    QCOMPARE(report[6], QStringLiteral("#1 - Nome file: ") + first);
    QCOMPARE(report[9], QStringLiteral("Nero: 1000 px"));
    QCOMPARE(report[16], QStringLiteral("#2 - Nome file: ") + second);
    QCOMPARE(report[17], QStringLiteral("Larghezza immagine: 200px"));
    QVERIFY(report.last().startsWith(QStringLiteral("Lisanza media: 66.66666666666")));
    QCOMPARE(report.last(), QStringLiteral("Lisanza media: ") + w.lrend->text());
    QVERIFY(w.lrend->text().endsWith(QStringLiteral(" mVoK")));
    QCOMPARE(w.mem->toPlainText(), report.join(QLatin1Char('\n')));
    QCOMPARE(w.lprog->text(), QStringLiteral("Finito."));
    QCOMPARE(w.pbar->maximum(), 2);
    QCOMPARE(w.pbar->value(), 2);
    QVERIFY(w.sbut->isEnabled());
    QVERIFY(w.sbut2->isEnabled());
    for (QWidget* command : {static_cast<QWidget*>(w.BitBtn1), static_cast<QWidget*>(w.Button1),
             static_cast<QWidget*>(w.SpeedButton1), static_cast<QWidget*>(w.SpeedButton2)}) {
        QVERIFY(command->isEnabled());
    }
    QCOMPARE(w.FPageCount, 2);
    QVERIFY(w.FDensity > 66.66L && w.FDensity < 66.67L);
    QCOMPARE(w.FWrittenMpx, 0.001L);
    QCOMPARE(w.FSheetCode, std::string("R10"));
}

void TfrmMainTest::failingSecondSheet()
{
    TfrmMain& w = *window_;
    Sheet(QStringLiteral("s1.bmp"), 10, 10, 5);
    const QString second = Sheet(QStringLiteral("s2.bmp"), 10, 10, 5);
    Sheet(QStringLiteral("s3.bmp"), 10, 10, 5);
    AddThroughDialog(QStringLiteral("\"s1.bmp\" \"s2.bmp\" \"s3.bmp\""), folder_->path());
    QCOMPARE(w.lista->topLevelItemCount(), 3);
    QVERIFY(QFile::remove(second)); // gone before the calculation reaches it

    Calculate();
    QCOMPARE(DefaultErrors().size(), 1);
    QVERIFY(DefaultErrors().first().contains(QStringLiteral("s2.bmp")));
    // The box came after the report so far: the header and sheet 1's block.
    QCOMPARE(shell_->reportLinesAtBox, std::vector<std::size_t>{6 + 10});
    QCOMPARE(w.mem->Lines().size(), std::size_t(6 + 10));
    // The status names the sheet, and its row is selected.
    QCOMPARE(w.lprog->text(), QStringLiteral("Errore nell'immagine 2 di 3: s2.bmp"));
    QCOMPARE(w.lista->currentItem(), w.lista->topLevelItem(1));
    QCOMPARE(w.pbar->value(), 1);
    QCOMPARE(w.lrend->text(), QStringLiteral("0 mVok"));
    QVERIFY(!w.sbut->isEnabled());
    QVERIFY(!w.sbut2->isEnabled());
    QCOMPARE(w.FPageCount, 0);
    QCOMPARE(w.FSheetCode, std::string());
    QVERIFY(w.BitBtn1->isEnabled() && w.Button1->isEnabled());
}

void TfrmMainTest::savingThroughTheRealDialog()
{
    TfrmMain& w = *window_;
    const QString first = Sheet(QStringLiteral("s1.bmp"), 100, 50, 0);
    // A path beyond ASCII is saved as the file system's bytes.
    const QString second =
        Sheet(QStringLiteral("p\u00e0gina 2.bmp"), 30, 20, 77, tavo::testing::SheetForm::Rle8);
    AddThroughDialog(QStringLiteral("\"s1.bmp\" \"p\u00e0gina 2.bmp\""), folder_->path());
    Calculate();
    QCOMPARE(w.mem->Lines().size(), std::size_t(29));

    const QString target = folder_->filePath(QStringLiteral("report.txt"));
    AnswerFileDialog(folder_->filePath(QStringLiteral("report")));
    w.sbut->click();
    // Announced, then opened.
    using Kind = tavo::ShellRecorder::Kind;
    QCOMPARE(shell_->events.size(), std::size_t(2));
    QVERIFY(shell_->events[0].kind == Kind::InformationBox);
    QCOMPARE(shell_->events[0].text, QStringLiteral("File creato correttamente."));
    QVERIFY(shell_->events[1].kind == Kind::Open);
    QCOMPARE(shell_->events[1].url, QUrl::fromLocalFile(target));

    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray expected;
    for (const std::string& line : w.mem->Lines()) {
        expected += QByteArray::fromStdString(line) + "\r\n";
    }
    const QByteArray saved = file.readAll();
    QCOMPARE(saved, expected);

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
    QCOMPARE(shell_->events.size(), std::size_t(2)); // cancelled: nothing more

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
    QCOMPARE(shell_->events.size(), std::size_t(4));
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved);

    // A file that cannot be created: the default error box, no announcement.
    const QString unwritable = folder_->filePath(QStringLiteral("no-such-folder/report.txt"));
    AnswerFileDialog(unwritable);
    w.sbut->click();
    QCOMPARE(
        DefaultErrors(), QStringList{QStringLiteral("Cannot create file ") + unwritable + "."});
    QCOMPARE(shell_->events.size(), std::size_t(5));
}

void TfrmMainTest::aboutAndExitAnswerTheirKeys()
{
    TfrmMain& w = *window_;
    QApplication::setActiveWindow(&w); // access keys act in the active window
    QVERIFY(w.isActiveWindow());
    const QUrl product(QString::fromUtf8(tavo::web::ProductUrl));

    w.BitBtn3->click();
    QTest::keyClick(&w, Qt::Key_A, Qt::AltModifier); // pressed with a short animation
    QTRY_COMPARE(shell_->events.size(), std::size_t(2));
    for (const auto& event : shell_->events) {
        QVERIFY(event.kind == tavo::ShellRecorder::Kind::Open);
        QCOMPARE(event.url, product);
    }

    // Esc does nothing; Alt+E closes the window without a question.
    QTest::keyClick(&w, Qt::Key_Escape);
    QTest::qWait(200);
    QVERIFY(w.isVisible());
    QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(!w.isVisible());
    QCOMPARE(shell_->events.size(), std::size_t(2));
}

// Each press makes a fresh nameplate from the last completed calculation; it
// is gone once closed.
void TfrmMainTest::nameplateShowsTheLastCompletedCalculation()
{
    TfrmMain& w = *window_;
    AddThroughDialog(Sheet(QStringLiteral("half.bmp"), 4, 2, 4, tavo::testing::SheetForm::Mono1));
    w.cbsorg->setCurrentIndex(1);
    Calculate();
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

void TfrmMainTest::closingDuringARunWaitsForItsEnd()
{
    TfrmMain& w = *window_;
    AddThroughDialog(Sheet(QStringLiteral("big.bmp"), 1500, 1500, 100000));
    QSignalSpy finished(&w, &TfrmMain::CalculationFinished);
    w.BitBtn1->click();
    QVERIFY(w.IsCalculating());
    w.BitBtn2->click(); // "&Esci"
    QVERIFY(w.isVisible());
    QVERIFY(finished.count() == 1 || finished.wait(60000));
    QCOMPARE(w.lprog->text(), QStringLiteral("Finito."));
    QVERIFY(!w.isVisible());
}

// The window stays responsive during a run: the longest gap between two ticks
// of a 5 ms timer is reported, not asserted.
void TfrmMainTest::eventLoopKeepsTickingDuringARun()
{
    TfrmMain& w = *window_;
    constexpr int Width = 4000;
    constexpr int Height = 4000;
    constexpr int Sheets = 30;
    Sheet(QStringLiteral("large.bmp"), Width, Height, std::int64_t(Width) * Height / 3);
    AddThroughDialog(QStringLiteral("\"large.bmp\" ").repeated(Sheets), folder_->path());
    QCOMPARE(w.lista->topLevelItemCount(), Sheets);

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(5);
    connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        ++ticks;
    });
    QSignalSpy finished(&w, &TfrmMain::CalculationFinished);
    clock.start();
    ticker.start();
    w.BitBtn1->click();
    QVERIFY(finished.wait(300000));
    ticker.stop();
    qInfo(
        "run of %lld ms over %d sheets of %d x %d pixels (24 bits): %d ticks, longest gap %lld ms",
        clock.elapsed(), Sheets, Width, Height, ticks, longest);
    // A user would notice a window that does not answer for two seconds.
    QVERIFY(ticks > 0);
    QVERIFY2(longest < 2000, qPrintable(QStringLiteral("longest gap %1 ms").arg(longest)));
    QCOMPARE(w.lprog->text(), QStringLiteral("Finito."));
    QCOMPARE(w.pbar->value(), Sheets);
}

// A system that refuses the run its worker thread (a process or thread limit):
// the run goes on the window's thread, gives the very report a worker gives,
// and the window's events are still handled while it goes on.
void TfrmMainTest::withoutAWorkerTheRunGoesOnTheWindowsThread()
{
    TfrmMain& w = *window_;
    // Enough pixels that the run lasts many of the window's 10 ms turns even
    // on a fast machine with the files in memory (48 MB of pixels a sheet).
    constexpr int Sheets = 60;
    Sheet(QStringLiteral("a.bmp"), 4000, 4000, 300000);
    Sheet(QStringLiteral("b.bmp"), 4000, 3000, 5000);
    AddThroughDialog(QStringLiteral("\"a.bmp\" ").repeated(Sheets - 1) + QStringLiteral("\"b.bmp\""),
        folder_->path());
    w.cbsorg->setCurrentIndex(2);
    Calculate();
    const std::vector<std::string> withWorker = w.mem->Lines();
    QCOMPARE(withWorker.size(), std::size_t(9 + 10 * Sheets));
    const std::string code = w.FSheetCode;

    tavo::CalculationRunner::SetThreadStarter([](auto) -> std::jthread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    const auto restore = qScopeGuard([] { tavo::CalculationRunner::SetThreadStarter({}); });
    int ticksDuringRun = 0;
    QTimer ticker;
    ticker.setInterval(1);
    connect(&ticker, &QTimer::timeout, [&] { ticksDuringRun += w.IsCalculating() ? 1 : 0; });
    ticker.start();
    w.FSheetCode.clear();
    Calculate();
    ticker.stop();
    qInfo("%d ticks during the run on the window's thread", ticksDuringRun);
    QCOMPARE(w.mem->Lines(), withWorker);
    QCOMPARE(w.lprog->text(), QStringLiteral("Finito."));
    QCOMPARE(w.pbar->value(), Sheets);
    QCOMPARE(w.FSheetCode, code);
    QVERIFY(ticksDuringRun > 0);
    QVERIFY(w.BitBtn1->isEnabled());
}

// The window going away in the middle of a run stops it: nothing of the run
// outlives the window, and the run does not go on to its end.
void TfrmMainTest::closingTheWindowStopsARunUnderWay()
{
    TfrmMain& w = *window_;
    // Enough sheets that the run is still under way when the test looks: a stop
    // ends it early anyway.
    constexpr int Sheets = 400;
    Sheet(QStringLiteral("large.bmp"), 3000, 3000, 3000000);
    AddThroughDialog(QStringLiteral("\"large.bmp\" ").repeated(Sheets), folder_->path());
    w.cbsorg->setCurrentIndex(2);
    QSignalSpy finished(&w, &TfrmMain::CalculationFinished);
    w.BitBtn1->click();
    QTRY_VERIFY_WITH_TIMEOUT(w.lprog->text().startsWith(QStringLiteral("Sto processando")), 30000);
    QElapsedTimer clock;
    clock.start();
    window_.reset(); // stops the run, then waits for it
    qInfo("the window went away %lld ms after its run was told to stop", clock.elapsed());
    QCOMPARE(finished.count(), 0);
}

void TfrmMainTest::exitDuringARunWaitsForTheUsersDialog_data()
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
void TfrmMainTest::exitDuringARunWaitsForTheUsersDialog()
{
    QFETCH(OpenMeanwhile, open);
    TfrmMain& w = *window_;
    const QString sheet = Sheet(QStringLiteral("s.bmp"), 300, 200, 5000);
    AddThroughDialog(sheet);
    Calculate(); // the result buttons stay enabled from here on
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
        ClickRow(0);
        QTest::mouseDClick(w.lista->viewport(), Qt::LeftButton, {},
            w.lista->visualItemRect(w.lista->topLevelItem(0)).center());
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowTitle() == QStringLiteral("s.bmp")) {
                viewer = window;
            }
        }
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
    const QString written = folder_->filePath(open == OpenMeanwhile::HtmlExport
            ? QStringLiteral("page.htm")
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

// "Calcola" and "&Esci" pressed with the mouse take the focus and are disabled
// for the run: the focus passes to no other control meanwhile (the report box
// would keep Enter from "Calcola", the path above the list would show selected),
// and "Calcola" has it back after the run, so Enter calculates again.
void TfrmMainTest::runCommandsKeepTheFocus()
{
    TfrmMain& w = *window_;
    AddThroughDialog(Sheet(QStringLiteral("s.bmp"), 1500, 1500, 5000));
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

// After a deletion no row looks selected unless the user selects it, so the
// row shown selected and the row remembered never differ.
void TfrmMainTest::deletionLeavesNoRowSelected()
{
    TfrmMain& w = *window_;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        AddThroughDialog(Sheet(QString::fromLatin1(name), 2, 2, 0));
    }
    ClickRow(1);
    w.SpeedButton2->click();
    QCOMPARE(Column(w.lista, 0), (QStringList{"1", "3"}));
    QVERIFY(w.lista->selectedItems().isEmpty());

    // The last row goes: the view must not pick the row left on its own.
    ClickRow(1);
    w.SpeedButton2->click();
    QCOMPARE(Column(w.lista, 0), (QStringList{"1"}));
    QVERIFY(w.lista->selectedItems().isEmpty());

    // So a click on the row left selects it, and it can be deleted.
    ClickRow(0);
    QCOMPARE(SelectedIndex(), 0);
    QCOMPARE(w.lista->selectedItems().size(), 1);
    w.SpeedButton2->click();
    QCOMPARE(w.lista->topLevelItemCount(), 0);
    QCOMPARE(w.lcount->text(), QStringLiteral("0"));
}

// Once the list scrolls, a click on a row's file or a move with the keys
// brings that row into view without scrolling the numbers out of it.
void TfrmMainTest::clickingARowKeepsTheNumbersInView()
{
    TfrmMain& w = *window_;
    Sheet(QStringLiteral("row.bmp"), 2, 2, 0);
    AddThroughDialog(QStringLiteral("\"row.bmp\" ").repeated(12), folder_->path());
    QScrollBar* across = w.lista->horizontalScrollBar();
    QTRY_VERIFY(w.lista->verticalScrollBar()->isVisible()); // laid out when shown
    QVERIFY(across->maximum() > 0);

    QTreeWidget* list = w.lista;
    for (int row : {0, 2}) {
        const QRect file = list->visualRect(list->model()->index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, file.center());
        QCOMPARE(SelectedIndex(), row);
        QCOMPARE(across->value(), 0);
    }
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(SelectedIndex(), 11);
    QCOMPARE(across->value(), 0);
    QVERIFY(list->verticalScrollBar()->value() > 0);
}

// The report box takes the caret keys and can be selected from the keyboard,
// and stays read-only.
void TfrmMainTest::reportBoxAnswersTheKeyboard()
{
    TfrmMain& w = *window_;
    AddThroughDialog(Sheet(QStringLiteral("s.bmp"), 20, 20, 10));
    Calculate();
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

// Qt's own dialogs read in Italian, as the window does: the save dialog's
// buttons, the kinds of its entries and the question before a file is replaced.
void TfrmMainTest::qtDialogsSpeakItalian()
{
    TfrmMain& w = *window_;
    AddThroughDialog(Sheet(QStringLiteral("s.bmp"), 2, 2, 1));
    Calculate();
    const QString target = folder_->filePath(QStringLiteral("report.txt"));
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
        kinds << names->type(QFileInfo(folder_->path()))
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

// The bar keeps its position until the run's first sheet is complete, also
// when the new run has fewer sheets than that position.
void TfrmMainTest::progressKeepsItsPositionUntilTheFirstSheet()
{
    TfrmMain& w = *window_;
    Sheet(QStringLiteral("small.bmp"), 2, 2, 1);
    AddThroughDialog(QStringLiteral("\"small.bmp\" ").repeated(3), folder_->path());
    Calculate();
    QCOMPARE(w.pbar->value(), 3);

    // A run whose first sheet fails leaves the bar as it was.
    w.SpeedButton1->click();
    AddThroughDialog(QStringLiteral("\"gone.bmp\" \"small.bmp\""), folder_->path());
    Calculate();
    QCOMPARE(DefaultErrors().size(), 1);
    QCOMPARE(w.pbar->value(), 3);
    QCOMPARE(w.pbar->maximum(), 3);

    // A run of two: the bar goes from 3 straight to 1 (unless the second sheet
    // follows too fast to be seen), then 2. It is looked at every millisecond,
    // so an emptied bar before the first sheet is complete would be seen.
    w.SpeedButton1->click();
    Sheet(QStringLiteral("large.bmp"), 2500, 2500, 1000);
    AddThroughDialog(QStringLiteral("\"large.bmp\" \"large.bmp\""), folder_->path());
    QList<int> seen{w.pbar->value()};
    QTimer look;
    look.setInterval(1);
    connect(&look, &QTimer::timeout, [&] {
        if (w.pbar->value() != seen.last()) {
            seen << w.pbar->value();
        }
    });
    look.start();
    Calculate();
    look.stop();
    if (w.pbar->value() != seen.last()) {
        seen << w.pbar->value();
    }
    QCOMPARE(seen.first(), 3);
    for (int position : seen.mid(1)) {
        QVERIFY2(position == 1 || position == 2, qPrintable(QString::number(position)));
    }
    QCOMPARE(seen.last(), 2);
    QCOMPARE(w.pbar->maximum(), 2);
}

void TfrmMainTest::namesThatAreNotUtf8Load_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("picture dialog") << "dialog";
    QTest::newRow("drop") << "drop";
    QTest::newRow("command line") << "command line";
}

// A file whose name is not UTF-8 ("p\xE0gina.bmp", an "à" in Latin-1) is
// opened by its own bytes, however it came, and the report names it by them
// as the headless tool does.
void TfrmMainTest::namesThatAreNotUtf8Load()
{
    QFETCH(QString, way);
    TfrmMain& w = *window_;
    const std::string folder = Bytes(folder_->path());
    const std::string path = folder + "/p\xE0gina.bmp";
    auto mask = tavo::testing::Mask::Blank(30, 20);
    for (std::size_t i = 0; i < 77; ++i) {
        mask.black[i] = true;
    }
    using tavo::testing::SheetForm;
    tavo::testing::WriteFile(path, tavo::testing::WriteSheet(mask, SheetForm::Rle8));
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
    QCOMPARE(DefaultErrors(), QStringList());
    QCOMPARE(w.lista->topLevelItemCount(), 1);
    Calculate();
    QCOMPARE(DefaultErrors(), QStringList());
    QCOMPARE(w.mem->Lines().size(), std::size_t(19));
    QCOMPARE(w.mem->Lines()[6], "#1 - Nome file: " + path);

    // The shell hands the tool the name's bytes.
    QProcess report;
    report.start(QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$1\"/p*gina.bmp"),
            QStringLiteral(LISANZA_REPORT), folder_->path()});
    QVERIFY(report.waitForFinished(30000));
    QCOMPARE(report.exitCode(), 0);
    QByteArray expected;
    for (const std::string& line : w.mem->Lines()) {
        expected += QByteArray::fromStdString(line) + "\r\n";
    }
    QCOMPARE(report.readAllStandardOutput(), expected);
}

// The sheets of `tavo FILE...` go on the list as one-file adds, in order; one
// that cannot be loaded shows its box and the others are still added.
void TfrmMainTest::commandLineSheetsAreAddedOneByOne()
{
    TfrmMain& w = *window_;
    const QString first = Sheet(QStringLiteral("first.bmp"), 3, 3, 1);
    const QString missing = folder_->filePath(QStringLiteral("missing.bmp"));
    const QString last = Sheet(QStringLiteral("last.bmp"), 3, 3, 1);
    w.AddSheetsOneByOne({Bytes(first), Bytes(missing), Bytes(last), Bytes(first)});
    QCOMPARE(Column(w.lista, 0), (QStringList{"1", "2", "3"}));
    QCOMPARE(Column(w.lista, 1), (QStringList{first, last, first}));
    QCOMPARE(w.txtimage->text(), first);
    QCOMPARE(w.lcount->text(), QStringLiteral("3"));
    QCOMPARE(DefaultErrors(), QStringList{QStringLiteral("Cannot open file ") + missing + "."});
}

void TfrmMainTest::commandLineRequests_data()
{
    using Request = tavo::CommandLine::Request;
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<int>("request");
    QTest::addColumn<QByteArrayList>("files");
    QTest::newRow("nothing") << QByteArrayList{} << int(Request::Start) << QByteArrayList{};
    QTest::newRow("files in order") << QByteArrayList{"b.bmp", "/x/a.bmp", "b.bmp"}
                                    << int(Request::Start)
                                    << QByteArrayList{"b.bmp", "/x/a.bmp", "b.bmp"};
    QTest::newRow("bytes kept") << QByteArrayList{"p\xE0gina.bmp", "-"} << int(Request::Start)
                                << QByteArrayList{"p\xE0gina.bmp", "-"};
    QTest::newRow("help wins") << QByteArrayList{"a.bmp", "--bogus", "-h", "--version"}
                               << int(Request::Help) << QByteArrayList{"a.bmp"};
    QTest::newRow("version") << QByteArrayList{"--version", "a.bmp"} << int(Request::Version)
                             << QByteArrayList{"a.bmp"};
    QTest::newRow("unknown option") << QByteArrayList{"a.bmp", "--bogus"}
                                    << int(Request::Mistake) << QByteArrayList{"a.bmp"};
    QTest::newRow("files after --") << QByteArrayList{"--", "--help", "-x.bmp", "--"}
                                    << int(Request::Start)
                                    << QByteArrayList{"--help", "-x.bmp", "--"};
}

void TfrmMainTest::commandLineRequests()
{
    QFETCH(QByteArrayList, arguments);
    QFETCH(int, request);
    QFETCH(QByteArrayList, files);
    std::vector<std::string> given;
    for (const QByteArray& argument : arguments) {
        given.push_back(argument.toStdString());
    }
    const tavo::CommandLine line = tavo::ReadCommandLine(given);
    QCOMPARE(int(line.request), request);
    QByteArrayList read;
    for (const std::string& file : line.files) {
        read << QByteArray::fromStdString(file);
    }
    QCOMPARE(read, files);
    QCOMPARE(line.mistake.empty(), request != int(tavo::CommandLine::Request::Mistake));
}

void TfrmMainTest::helpAndVersionNeedNoDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("error");
    // Without a display an X11 program could not start: these never try.
    QTest::newRow("--version") << QStringList{"--version"} << "xcb" << 0 << "tavo 1.2\n" << "";
    QTest::newRow("--help") << QStringList{"--help", "a.bmp"} << "xcb" << 0
                            << "Usage: tavo [OPTION]... [FILE]...\n" << "";
    QTest::newRow("an option nobody knows") << QStringList{"a.bmp", "--bogus"} << "xcb" << 2
                                            << "" << "tavo: unknown option '--bogus'\n";
    QTest::newRow("Qt's option, then ours")
        << QStringList{"-platform", "offscreen", "--bogus"} << "" << 2 << ""
        << "tavo: unknown option '--bogus'\n";
}

void TfrmMainTest::helpAndVersionNeedNoDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, error);
    QProcess tavo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QLatin1String(name));
    }
    if (!platform.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    }
    tavo.setProcessEnvironment(environment);
    tavo.start(QStringLiteral(TAVO_PROGRAM), arguments);
    QVERIFY(tavo.waitForFinished(30000));
    QCOMPARE(tavo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tavo.exitCode(), status);
    const QString printed = QString::fromUtf8(tavo.readAllStandardOutput());
    const QString complaint = QString::fromUtf8(tavo.readAllStandardError());
    QVERIFY2(out.isEmpty() ? printed.isEmpty() : printed.startsWith(out), qPrintable(printed));
    // (Qt may say something of its own first.)
    QVERIFY2(error.isEmpty() ? complaint.isEmpty() : complaint.contains(error),
        qPrintable(complaint));
}


// A larger window gives the extra room to the list and the report box; every
// other control keeps its place against its neighbours; back at the default
// size every control is where it was.
void TfrmMainTest::theWindowGrows()
{
    TfrmMain& w = *window_;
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

// The main window's size and place, the sheet type and the folder "Aggiungi
// ..." showed, the viewer's and the nameplate's size and place, are taken up
// again at the next start; a first start is as it always was.
void TfrmMainTest::placesAndChoicesAreRememberedForTheNextStart()
{
    TfrmMain& first = *window_;
    const QString scans = folder_->filePath(QStringLiteral("scans"));
    QVERIFY(QDir().mkpath(scans));
    WriteSheet(scans + QStringLiteral("/a.bmp"), 4, 4, 2);
    AddThroughDialog(QStringLiteral("a.bmp"), scans);
    QCOMPARE(first.lista->topLevelItemCount(), 1);
    first.cbsorg->setCurrentIndex(2); // "Quadretti da 0,4 cm"
    QCOMPARE(first.lcode->text(), QStringLiteral("Q4"));
    first.resize(560, 540); // within the offscreen screen's 800 x 600
    first.move(31, 42);
    const QRect mainPlace = first.geometry();
    first.close();

    // The viewer and the nameplate, moved and resized by the user.
    auto* viewer = new tavo::viewer::SheetViewerWindow(
        tavo::SheetRef{Bytes(scans + QStringLiteral("/a.bmp"))}, nullptr);
    viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QTRY_VERIFY(!viewer->Loading());
    viewer->setGeometry(50, 60, 500, 400);
    const QRect viewerPlace = viewer->geometry();
    viewer->close(); // deletes itself
    QRect nameplatePlace;
    {
        tavo::TfrmTarga nameplate(&first);
        nameplate.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nameplate));
        nameplate.move(70, 80);
        nameplatePlace = nameplate.geometry();
        QTest::keyClick(&nameplate, Qt::Key_Escape);
        QVERIFY(!nameplate.isVisible());
    }

    // Qt's own dialogs start where the last one was: elsewhere now.
    QFileDialog elsewhere;
    elsewhere.setDirectory(folder_->path());
    QCOMPARE(tavo::remembered::LastFolder(), QDir(scans).absolutePath());
    TfrmMain second;
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    QCOMPARE(second.geometry(), mainPlace);
    QCOMPARE(second.cbsorg->currentIndex(), 2);
    QCOMPARE(second.lcode->text(), QStringLiteral("Q4"));
    QCOMPARE(second.open->directory().absolutePath(), QDir(scans).absolutePath());
    auto* viewerAgain = new tavo::viewer::SheetViewerWindow(
        tavo::SheetRef{Bytes(scans + QStringLiteral("/a.bmp"))}, nullptr);
    viewerAgain->show();
    QVERIFY(QTest::qWaitForWindowExposed(viewerAgain));
    QTRY_VERIFY(!viewerAgain->Loading());
    QCOMPARE(viewerAgain->geometry(), viewerPlace);
    viewerAgain->close();
    tavo::TfrmTarga nameplateAgain(&second);
    nameplateAgain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&nameplateAgain));
    QCOMPARE(nameplateAgain.geometry(), nameplatePlace);
    nameplateAgain.close();
    second.close();

    // A fresh settings folder is a first start: the default size, plain paper.
    settings_ = std::make_unique<tavo::testing::ScratchSettings>();
    TfrmMain fresh;
    QCOMPARE(fresh.size(), QSize(397, 495));
    QCOMPARE(fresh.cbsorg->currentIndex(), 0);
    QCOMPARE(fresh.lcode->text(), QStringLiteral("0"));
    QCOMPARE(tavo::remembered::LastFolder(), QString());
    QCOMPARE(tavo::remembered::SheetType(), -1);
}

// Every text of every window shows whole at its default size, under the
// fonts the tests use: labels, buttons, the list's rows (an underscore sits
// low in a row), the viewer's legend and figures, the nameplate.
void TfrmMainTest::everyTextShowsWhole()
{
    TfrmMain& w = *window_;
    const QString sheet = Sheet(QStringLiteral("doc_3pages_gjpqy.bmp"), 40, 30, 600);
    AddThroughDialog(sheet);
    Calculate();
    QCOMPARE(w.lista->topLevelItemCount(), 1);
    QStringList clipped = tavo::testing::ClippedTexts(&w);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));

    // An underscore at a row's end shows: "zz_" does not look like "zz " (a
    // trailing space). Several files are added unchecked, whatever they are.
    AddThroughDialog(QStringLiteral("\"zz_\" \"zz \""), folder_->path());
    QCOMPARE(w.lista->topLevelItemCount(), 3);
    const QImage rows = w.lista->viewport()->grab().toImage();
    const auto fileCell = [&w, &rows](int row) {
        return rows.copy(w.lista->visualRect(w.lista->model()->index(row, 1)));
    };
    QVERIFY(fileCell(1) != fileCell(2));

    ClickRow(0);
    const QRect place = w.lista->visualItemRect(w.lista->topLevelItem(0));
    QTest::mouseDClick(w.lista->viewport(), Qt::LeftButton, {}, place.center());
    QWidget* viewer = w.findChild<tavo::viewer::SheetViewerWindow*>();
    QVERIFY(viewer != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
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
    nameplate.SetNameplate(w.FPageCount, w.FSheetCode, w.FDensity, w.FWrittenMpx);
    nameplate.show();
    QVERIFY(QTest::qWaitForWindowExposed(&nameplate));
    clipped = tavo::testing::ClippedTexts(&nameplate);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
    nameplate.close();
}

// A run that stops on a sheet leaves that sheet's row selected and in view,
// and the status names its number and file; the box still says why.
void TfrmMainTest::aFailedSheetIsShownInTheList()
{
    TfrmMain& w = *window_;
    QStringList names;
    for (int i = 1; i <= 30; ++i) {
        names << QStringLiteral("\"s%1.bmp\"").arg(i);
        Sheet(QStringLiteral("s%1.bmp").arg(i), 3, 3, 1);
    }
    const QString damaged = folder_->filePath(QStringLiteral("s25.bmp"));
    AddThroughDialog(names.join(QLatin1Char(' ')), folder_->path());
    QCOMPARE(w.lista->topLevelItemCount(), 30);
    QFile cut(damaged);
    QVERIFY(cut.open(QIODevice::WriteOnly) && cut.write("BM") == 2);
    cut.close();
    ClickRow(0);
    QCOMPARE(w.lista->verticalScrollBar()->value(), 0);

    Calculate();
    QCOMPARE(DefaultErrors(), QStringList{QStringLiteral("Stream read error.")});
    QCOMPARE(w.lista->currentItem(), w.lista->topLevelItem(24));
    QVERIFY(w.lista->topLevelItem(24)->isSelected());
    QCOMPARE(SelectedIndex(), 24);
    const QRect row = w.lista->visualItemRect(w.lista->topLevelItem(24));
    QVERIFY(row.top() >= 0 && row.bottom() < w.lista->viewport()->height());
    QCOMPARE(w.lprog->text(), QStringLiteral("Errore nell'immagine 25 di 30: s25.bmp"));
    // The row can go at once, with Canc.
    QApplication::setActiveWindow(&w);
    w.lista->setFocus();
    QTest::keyClick(w.lista, Qt::Key_Delete);
    QCOMPARE(w.lista->topLevelItemCount(), 29);
    QCOMPARE(w.lista->topLevelItem(24)->text(0), QStringLiteral("26"));
}

// A row whose file is gone is greyed, with a tooltip that says so, as the
// window becomes active again or after a run; it comes back when the file does.
void TfrmMainTest::rowsOfMissingFilesAreGreyed()
{
    TfrmMain& w = *window_;
    const QString a = Sheet(QStringLiteral("a.bmp"), 2, 2, 1);
    const QString b = Sheet(QStringLiteral("b.bmp"), 2, 2, 1);
    AddThroughDialog(QStringLiteral("\"a.bmp\" \"b.bmp\" \"gone.bmp\""), folder_->path());
    QCOMPARE(w.lista->topLevelItemCount(), 3);
    const QColor plain = w.lista->topLevelItem(0)->foreground(1).color();
    const auto greyed = [&w, plain](int row) {
        const QTreeWidgetItem* item = w.lista->topLevelItem(row);
        return item->foreground(0).color() != plain && item->foreground(1).color() != plain &&
            item->toolTip(1).startsWith(QStringLiteral("File non trovato: "));
    };
    QVERIFY(!greyed(0) && !greyed(1) && greyed(2));
    QCOMPARE(w.lista->topLevelItem(2)->toolTip(0),
        QStringLiteral("File non trovato: ") + folder_->filePath(QStringLiteral("gone.bmp")));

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

// Ctrl+O adds, F5 and Ctrl+Invio calculate, Ctrl+S saves, Canc removes the
// selected row; each command's tooltip names its keys. Esc and Ctrl+W close
// the viewer and the nameplate.
void TfrmMainTest::keyboardCommands()
{
    TfrmMain& w = *window_;
    QApplication::setActiveWindow(&w);
    QVERIFY(w.isActiveWindow());
    using Named = std::pair<QAbstractButton*, const char*>;
    for (const auto& [button, keys] : {Named{w.Button1, "(Ctrl+O)"},
             Named{w.BitBtn1, "(F5, Ctrl+Invio)"}, Named{w.sbut, "(Ctrl+S)"},
             Named{w.sbutChart, "(Ctrl+G)"}, Named{w.SpeedButton2, "(Canc)"}}) {
        QVERIFY2(button->toolTip().endsWith(QLatin1String(keys)), qPrintable(button->toolTip()));
    }

    Sheet(QStringLiteral("a.bmp"), 2, 2, 1);
    Sheet(QStringLiteral("b.bmp"), 2, 2, 1);
    AnswerFileDialog(QStringLiteral("\"a.bmp\" \"b.bmp\""), folder_->path());
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(w.lista->topLevelItemCount(), 2);
    QApplication::setActiveWindow(&w);

    // Ctrl+S before a calculation: "Salva risultati" is disabled, nothing asks.
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(tavo::testing::ForgetPendingAnswers(), 0);
    // Nor does Ctrl+G open a chart.
    QTest::keyClick(&w, Qt::Key_G, Qt::ControlModifier);
    QVERIFY(w.findChild<tavo::chart::ChartWindow*>() == nullptr);

    for (const auto& [key, modifiers] : {std::pair{Qt::Key_F5, Qt::KeyboardModifiers()},
             std::pair{Qt::Key_Return, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        QSignalSpy finished(&w, &TfrmMain::CalculationFinished);
        w.mem->setFocus(); // the report box keeps plain Enter, not these
        QTest::keyClick(w.mem, key, modifiers);
        QVERIFY(finished.count() == 1 || finished.wait(10000));
        QCOMPARE(w.mem->Lines().size(), std::size_t(29));
        QVERIFY(w.sbut->isEnabled());
    }

    // Ctrl+G opens the chart; Esc and Ctrl+W close it.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()},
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

    const QString report = folder_->filePath(QStringLiteral("report.txt"));
    QApplication::setActiveWindow(&w);
    AnswerFileDialog(report);
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QVERIFY(QFile::exists(report));
    QApplication::setActiveWindow(&w);

    // Canc on the list takes the selected row; with none selected, nothing.
    w.lista->setFocus();
    QTest::keyClick(w.lista, Qt::Key_Delete);
    QCOMPARE(w.lista->topLevelItemCount(), 2);
    ClickRow(0);
    QTest::keyClick(w.lista, Qt::Key_Delete);
    QCOMPARE(Column(w.lista, 1), QStringList{folder_->filePath(QStringLiteral("b.bmp"))});

    // Esc and Ctrl+W close the viewer.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()},
             std::pair{Qt::Key_W, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        QApplication::setActiveWindow(&w);
        ClickRow(0);
        const QRect place = w.lista->visualItemRect(w.lista->topLevelItem(0));
        QTest::mouseDClick(w.lista->viewport(), Qt::LeftButton, {}, place.center());
        QPointer<QWidget> viewer = w.findChild<tavo::viewer::SheetViewerWindow*>();
        QVERIFY(viewer != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        QApplication::setActiveWindow(viewer);
        QTest::keyClick(viewer, key, modifiers);
        QTRY_VERIFY(viewer.isNull());
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
    // And the nameplate.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Escape, Qt::KeyboardModifiers()},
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

// A PNG named .tif fails with what the file holds, as lisanza-report says it.
void TfrmMainTest::aFileOfAnotherFormatSaysWhatItHolds()
{
    TfrmMain& w = *window_;
    const QString png = folder_->filePath(QStringLiteral("scan.tif"));
    QFile file(png);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    file.close();
    AddThroughDialog(png);
    QCOMPARE(DefaultErrors(),
        QStringList{QStringLiteral("the file holds a PNG picture, not a TIFF.")});
    QCOMPARE(w.lista->topLevelItemCount(), 0);
}

QTEST_MAIN(TfrmMainTest)
#include "frmMain_test.moc"
