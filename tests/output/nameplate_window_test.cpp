/*
 * Drives the nameplate window as a user would and checks its look, its keys and its export. Modal
 * windows block the call that opens them, so a test queues its answer with AnswerModal first and
 * then calls exec() or clicks; the answer runs inside the modal event loop. The shell set up in
 * init() sends message boxes and opened documents to recorder_, whose events are checked
 * afterwards. QtTest runs init() and cleanup() around each test function and each data row, while
 * folder_ and recorder_ live for the whole run.
 */
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "measure/text/date_text.h"
#include "measure/text/locale_settings.h"
#include "output/frmTargaUnit.h"
#include "output/nameplate_page.h"
#include "output/nameplate_texts.h"
#include "testing/modal_answer.h"
#include "testing/scratch_settings.h"
#include "testing/shell_recorder.h"

using tavo::ShellRecorder;
using tavo::TfrmTarga;
using tavo::testing::AnswerModal;
using tavo::testing::MissedModals;
using Kind = ShellRecorder::Kind;

// The nameplate window on real widgets: its rows, its keys and the export
// through its own save dialog, answered here as a user would.
class NameplateWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsAndLook();
    void oneFontWithTheMainWindow();
    // QtTest pairs this slot by its name with the test that lacks the "_data" ending and runs that
    // test once for each row added here.
    void everyTextKeepsItsMargins_data();
    void everyTextKeepsItsMargins();
    void setNameplate_data();
    void setNameplate();
    void escapeAndCtrlWCloseItAndChiudiAccepts();
    void exportWritesAnnouncesAndOpensThePage();
    void aReadOnlyTargetEndsInTheDefaultErrorBox();

private:
    // Shared by the tests of one run, so those that write files use different names.
    QTemporaryDir folder_;
    // With Show the boxes also come up as real QMessageBox windows, so a test that causes one has
    // to queue an answer for it.
    ShellRecorder recorder_{ShellRecorder::Boxes::Show};
    std::unique_ptr<tavo::ScopedShell> shell_;
    std::unique_ptr<tavo::testing::ScratchSettings> settings_;
};

namespace {

// Starts from default settings, so any other setting changed before goes back to its default as
// well.
void SetDecimalSeparator(const char* separator)
{
    tavo::LocaleSettings settings;
    settings.decimalSeparator = separator;
    tavo::SetLocaleSettings(settings);
}

// The marker tells a file that cannot be opened from an empty one.
QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Builds the expected bytes with the page function itself. A match therefore shows that the window
// passed on the right texts and today's date; the wording of the page is checked in the page
// tests.
QByteArray PageBytes(const tavo::NameplateTexts& texts)
{
    QByteArray bytes;
    for (const std::string& line : tavo::NameplatePage(texts, tavo::DateToStr(tavo::Today())))
        bytes += QByteArray::fromStdString(line) + "\r\n";
    return bytes;
}

// The file name box of the (non-native) save dialog.
QLineEdit* FileNameEdit(QFileDialog* dialog)
{
    // This is the object name inside Qt's own widget dialog. A native dialog has no such child,
    // and the result would be null.
    return dialog->findChild<QLineEdit*>("fileNameEdit");
}

// The save dialog is answered with `path` typed as the file name.
void ChooseFile(QFileDialog* dialog, const QString& path)
{
    FileNameEdit(dialog)->setText(path);
    // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
    // virtual, so the file dialog's own version still runs, with its default suffix and its
    // question before replacing a file. That question opens inside this call, so its answer must
    // be queued beforehand.
    static_cast<QDialog*>(dialog)->accept();  // as the dialog's own "Save" does
}

void PressOk(QMessageBox* box)
{
    box->button(QMessageBox::Ok)->click();
}

// A font as the main window sets it for itself: small and narrow.
QFont MainWindowFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStretch(80);
    return font;
}

// Sizes in pixels, unlike points, do not change with the resolution of the screen.
QFont SansOfPixels(int pixels)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    return font;
}

// The columns in which a button draws its text and icon: where it looks
// different from the same button without them.
std::pair<int, int> DrawnColumns(QPushButton* button)
{
    // Grabs the button twice, with and without text and icon, and keeps the outermost columns that
    // differ, so the frame and background drop out. Both images must have the same size, because
    // the loops read them at the same coordinates. The button gets its text and icon back before
    // the comparison. If nothing differs, the start values {width, -1} are returned.
    const QImage full = button->grab().toImage();
    const QString text = button->text();
    const QIcon icon = button->icon();
    button->setText(QString());
    button->setIcon(QIcon());
    const QImage bare = button->grab().toImage();
    button->setText(text);
    button->setIcon(icon);
    int first = full.width();
    int last = -1;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x)
            if (full.pixel(x, y) != bare.pixel(x, y)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

} // namespace

void NameplateWindowTest::init()
{
    settings_ = std::make_unique<tavo::testing::ScratchSettings>();
    QVERIFY(folder_.isValid());
    // The recorder outlives a single test, so events of the one before would be counted again.
    recorder_.events.clear();
    shell_ = std::make_unique<tavo::ScopedShell>(recorder_);
    // Tests that expect "52,5" without setting a separator rely on this.
    SetDecimalSeparator(",");
}

void NameplateWindowTest::cleanup()
{
    // The shell and the locale are put back before the checks, because a failed QCOMPARE returns
    // from this function at once and would skip whatever follows it.
    shell_.reset();
    tavo::SetLocaleSettings(tavo::LocaleSettings{});
    // The count runs through the whole process, so one unanswered dialog also shows up in the
    // cleanup of the tests after it.
    QCOMPARE(MissedModals(), 0);
    QCOMPARE(tavo::testing::ForgetPendingAnswers(), 0);
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY2(!widget->isVisible(), qPrintable(widget->metaObject()->className()));
}

void NameplateWindowTest::rowsAndLook()
{
    // Under the main window's font the window keeps its fixed geometry.
    QWidget owner;
    owner.setFont(MainWindowFont());
    TfrmTarga window(&owner);
    QCOMPARE(window.windowTitle(), QString("Dati di targa"));
    QCOMPARE(window.windowType(), Qt::Tool);
    QCOMPARE(window.minimumSize(), window.maximumSize());  // cannot be resized
    // The window is ten pixels larger each way than the area that holds its controls. That area is
    // 385 wide, like the group box, and 177 high, which is where the buttons end (152 + 25).
    QCOMPARE(window.size(), QSize(395, 187));

    QCOMPARE(window.GroupBox1->title(), QString("Dati di targa per lo scritto pubblicato"));
    QCOMPARE(window.GroupBox1->geometry(), QRect(0, 0, 385, 145));
    QCOMPARE(window.GroupBox1->palette().color(QPalette::Window), QColor(Qt::white));

    // Listed from top to bottom, 24 pixels apart. The value labels do not follow their numbers:
    // lt3 holds the page count and stands above lt2, which holds the written amount.
    const struct {
        QLabel* caption;
        const char* text;
        QLabel* value;
        int top;
    } rows[] = {
        {window.Label5, "Versione della teoria:", window.Label6, 22},
        {window.Label1, "Lisanza media:", window.lt1, 46},
        {window.Label2, "Numero di pagine:", window.lt3, 70},
        {window.Label3, "Scritto:", window.lt2, 94},
        {window.Label4, "Tipo di foglio:", window.lt4, 118},
    };
    for (const auto& row : rows) {
        QCOMPARE(row.caption->text(), QString(row.text));
        QCOMPARE(row.caption->pos(), QPoint(10, row.top));
        QCOMPARE(row.value->pos(), QPoint(210, row.top));
        QVERIFY(row.caption->font().bold());
        QVERIFY(row.value->font().bold());
        QCOMPARE(row.value->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    }
    QCOMPARE(window.Label6->text(), QString("1.0"));

    // The lines between the rows run Bevel5, 2, 3, 4 from top to bottom. Each lies 19 pixels below
    // the top of its row (22 + 19 = 41) and is 2 high, which leaves 3 pixels before the next row
    // at 46. Bevel1 is the upright line between captions and values.
    QCOMPARE(window.Bevel5->geometry(), QRect(10, 41, 369, 2));
    QCOMPARE(window.Bevel2->geometry(), QRect(10, 65, 369, 2));
    QCOMPARE(window.Bevel3->geometry(), QRect(10, 89, 369, 2));
    QCOMPARE(window.Bevel4->geometry(), QRect(10, 113, 369, 2));
    QCOMPARE(window.Bevel1->geometry(), QRect(202, 22, 2, 113));

    QCOMPARE(window.bhtml->text(), QString("Esporta in html"));
    QVERIFY(window.bhtml->font().bold());
    QCOMPARE(window.bhtml->geometry(), QRect(200, 152, 97, 25));
    QCOMPARE(window.BitBtn1->text(), QString("Chiudi"));
    QVERIFY(!window.BitBtn1->icon().isNull());
    QCOMPARE(window.BitBtn1->geometry(), QRect(304, 152, 75, 25));
    // The keyboard test depends on this order when it presses Tab once to reach "Chiudi".
    QCOMPARE(window.bhtml->nextInFocusChain(), window.BitBtn1);
}

void NameplateWindowTest::oneFontWithTheMainWindow()
{
    QWidget mainWindow;
    mainWindow.setFont(MainWindowFont());
    QWidget* inside = new QWidget(&mainWindow);
    // Qt hands a font down to child widgets but by default not to separate windows, even owned
    // ones, so the nameplate window has to take it over itself. An owner deep inside the main
    // window must give the same result as the main window.
    for (QWidget* owner : {&mainWindow, inside}) {
        TfrmTarga window(owner);
        QCOMPARE(window.font(), mainWindow.font());
        QCOMPARE(QFontInfo(window.font()).family(), QFontInfo(mainWindow.font()).family());
        const std::initializer_list<QWidget*> texts = {window.Label5, window.lt1, window.bhtml,
                                                       window.BitBtn1, window.GroupBox1};
        // Family, size and stretch are compared one by one because some of these widgets are bold,
        // so their whole font differs from the main window's.
        for (QWidget* text : texts) {
            QCOMPARE(text->font().family(), mainWindow.font().family());
            QCOMPARE(text->font().pixelSize(), mainWindow.font().pixelSize());
            QCOMPARE(text->font().stretch(), mainWindow.font().stretch());
        }
    }
    // Without an owner: the application's font.
    TfrmTarga alone;
    QCOMPARE(alone.font(), QApplication::font());
}

// The test for these rows compares positions with each other rather than with fixed numbers, since
// the fonts differ in size and width.
void NameplateWindowTest::everyTextKeepsItsMargins_data()
{
    QTest::addColumn<QFont>("font");
    QTest::newRow("the main window's") << MainWindowFont();
    QTest::newRow("11 pixels, normal width") << SansOfPixels(11);
    QTest::newRow("13 pixels") << SansOfPixels(13);
    QTest::newRow("20 pixels") << SansOfPixels(20);
    QTest::newRow("the application's") << QApplication::font();
}

void NameplateWindowTest::everyTextKeepsItsMargins()
{
    QFETCH(QFont, font);
    QWidget owner;
    owner.setFont(font);
    TfrmTarga window(&owner);
    // Values as long as the texts can make them.
    SetDecimalSeparator(",");
    window.SetNameplate(2147483647, "R10", 1234.56789012345L, 98765.4321098765L);

    const auto describe = [](QWidget* widget) {
        const QRect at = widget->geometry();
        return QStringLiteral("%1 at %2,%3 %4x%5")
            .arg(widget->objectName().isEmpty() ? widget->metaObject()->className()
                                                : widget->objectName())
            .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
    };
    // These lists run in reading order, so one index picks the caption, the value and the line
    // under them. There are four lines for five rows; the last row is held by the lower end of
    // Bevel1 instead.
    const QList<QFrame*> linesBelow = {window.Bevel5, window.Bevel2, window.Bevel3, window.Bevel4};
    const QList<QLabel*> captions = {window.Label5, window.Label1, window.Label2, window.Label3,
                                     window.Label4};
    const QList<QLabel*> values = {window.Label6, window.lt1, window.lt3, window.lt2, window.lt4};
    const QRect box = window.GroupBox1->rect();
    for (int row = 0; row < 5; ++row) {
        QLabel* caption = captions[row];
        QLabel* value = values[row];
        for (QLabel* label : {caption, value}) {
            // A label smaller than its size hint would cut off its text.
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
            QVERIFY2(label->height() >= label->sizeHint().height(), qPrintable(label->text()));
            // Clear of the line below its row, and of the one above.
            const int below = row < 4 ? linesBelow[row]->y() : window.Bevel1->geometry().bottom();
            // QRect::bottom() is the last pixel inside. In the fixed geometry the first row starts
            // at 22 and its line at 41, so a label there may be at most 19 high: 22 + 19 - 1 = 40.
            // The first row has no line above it, hence the condition that follows.
            QVERIFY2(label->geometry().bottom() < below, qPrintable(label->text()));
            if (row > 0)
                QVERIFY2(label->y() > linesBelow[row - 1]->geometry().bottom(),
                         qPrintable(label->text()));
        }
        // right() is also the last pixel inside, so adding 4 asks for three free columns: with
        // Bevel1 at 202 a caption may reach 198, leaving 199 to 201 empty.
        QVERIFY2(caption->geometry().right() + 4 <= window.Bevel1->x(),
                 qPrintable(caption->text()));
        QVERIFY2(value->x() >= window.Bevel1->geometry().right() + 4, qPrintable(value->text()));
        QVERIFY2(value->geometry().right() + 4 <= box.right(), qPrintable(describe(value)));
    }
    // The box's title fits it, and the box holds its rows.
    QVERIFY(window.GroupBox1->width() >= window.GroupBox1->minimumSizeHint().width());
    QVERIFY(captions[0]->y() >= window.GroupBox1->fontMetrics().height());

    // The buttons draw their texts clear of their frames, side by side, in the window.
    for (QPushButton* button : {window.bhtml, window.BitBtn1}) {
        const auto [first, last] = DrawnColumns(button);
        // Three columns stay free on each side. On a button 75 wide the drawing may cover 3 to 71,
        // leaving 0 to 2 and 72 to 74.
        QVERIFY2(first >= 3 && last <= button->width() - 4,
                 qPrintable(QStringLiteral("%1: drawn from %2 to %3")
                                .arg(describe(button)).arg(first).arg(last)));
    }
    QVERIFY(window.bhtml->geometry().right() < window.BitBtn1->x());
    QVERIFY(window.bhtml->y() > window.GroupBox1->geometry().bottom());
    const QRect client = window.BitBtn1->parentWidget()->geometry();
    // The button's geometry is relative to its parent, so the parent's rectangle is moved to the
    // origin before the two are compared.
    QVERIFY(QRect(QPoint(), client.size()).contains(window.BitBtn1->geometry()));
    QCOMPARE(window.size(), client.size() + QSize(10, 10));
}

void NameplateWindowTest::setNameplate_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("density");
    QTest::addColumn<double>("mpx");
    QTest::addColumn<QStringList>("shown");  // lt1, lt3, lt2, lt4

    QTest::newRow("comma") << "," << 3 << "Q10" << 52.5 << 1.3125
                           << QStringList{"52,5 mVok", "3", "1,3125 Mpx", "Q10"};
    QTest::newRow("point") << "." << 3 << "Q10" << 52.5 << 1.3125
                           << QStringList{"52.5 mVok", "3", "1.3125 Mpx", "Q10"};
    QTest::newRow("zero, plain sheet") << "," << 1 << "0" << 0.0 << 0.0
                                       << QStringList{"0 mVok", "1", "0 Mpx", "0"};
    // text() returns the string as it was set, so this row shows that markup in the code reaches
    // the label unescaped.
    QTest::newRow("code as it stands") << "." << 12 << "<b>R10</b>" << 0.25 << 1250.0
                                       << QStringList{"0.25 mVok", "12", "1250 Mpx", "<b>R10</b>"};
}

void NameplateWindowTest::setNameplate()
{
    // QFETCH finds a column by the name of the variable, and its type must be the one given to
    // addColumn.
    QFETCH(QString, separator);
    QFETCH(int, pages);
    QFETCH(QString, code);
    QFETCH(double, density);
    QFETCH(double, mpx);
    QFETCH(QStringList, shown);

    // Must come before SetNameplate, whose texts take the separator in force; FormatNameplate
    // below then runs under the same one.
    SetDecimalSeparator(separator.toLatin1().constData());
    TfrmTarga window;
    // The code is the second argument here but the last field in the braces passed to
    // FormatNameplate below.
    window.SetNameplate(pages, code.toStdString(), density, mpx);
    QCOMPARE((QStringList{window.lt1->text(), window.lt3->text(), window.lt2->text(),
                          window.lt4->text()}),
             shown);
    QCOMPARE(window.Label6->text(), QString("1.0"));

    // lisanza-report's page and the window's come from the same texts.
    const tavo::NameplateTexts texts =
        tavo::FormatNameplate({pages, density, mpx, code.toStdString()});
    QCOMPARE(QString::fromStdString(texts.Density), window.lt1->text());
    QCOMPARE(QString::fromStdString(texts.PageCount), window.lt3->text());
    QCOMPARE(QString::fromStdString(texts.WrittenMpx), window.lt2->text());
    QCOMPARE(QString::fromStdString(texts.SheetCode), window.lt4->text());
}

// Esc and Ctrl+W close the nameplate, as "Chiudi" does; its tooltip says so.
void NameplateWindowTest::escapeAndCtrlWCloseItAndChiudiAccepts()
{
    TfrmTarga window;
    QCOMPARE(window.BitBtn1->toolTip(), QString("Chiudi (Esc, Ctrl+W)"));
    QWidget* focusOnOpen = nullptr;
    // Queued first because exec() does not return until the window closes. The references stay
    // valid, since the answer runs during exec().
    AnswerModal<TfrmTarga>([&](TfrmTarga* shown) {
        // Until the window is active there may be no focus widget to send a key to.
        QVERIFY(QTest::qWaitForWindowActive(shown));
        focusOnOpen = QApplication::focusWidget();
        QTest::keyClick(focusOnOpen, Qt::Key_Escape);
    });
    // Closing by key counts as Rejected, while the button "Chiudi" gives Accepted, so the result
    // tells the two ways apart.
    QCOMPARE(window.exec(), int(QDialog::Rejected));
    QCOMPARE(focusOnOpen, window.bhtml);

    AnswerModal<TfrmTarga>([&](TfrmTarga* shown) {
        QVERIFY(QTest::qWaitForWindowActive(shown));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
    });
    QCOMPARE(window.exec(), int(QDialog::Rejected));

    AnswerModal<TfrmTarga>([&](TfrmTarga* shown) {
        QVERIFY(QTest::qWaitForWindowActive(shown));
        // The focus starts on the export button, so Tab has to move it to "Chiudi". The focus
        // widget is asked for again afterwards because it has changed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // on "Chiudi"
    });
    QCOMPARE(window.exec(), int(QDialog::Accepted));
    QVERIFY(recorder_.events.empty());
}

void NameplateWindowTest::exportWritesAnnouncesAndOpensThePage()
{
    TfrmTarga window;
    window.SetNameplate(3, "Q10", 52.5L, 1.3125L);
    window.show();
    const QString typed = folder_.filePath("targa");
    const QString written = typed + ".htm";  // the dialog adds the default suffix

    QString proposed = "<not looked at>";
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        proposed = FileNameEdit(dialog)->text();
        // Answers wait for a window of their own type, so this one passes over the save dialog
        // that is still up and takes the box that follows it.
        AnswerModal<QMessageBox>(PressOk);
        ChooseFile(dialog, typed);
    });
    // Returns after both the dialog and the box are closed, so the results can be checked right
    // away.
    window.bhtml->click();

    QCOMPARE(proposed, QString());
    QCOMPARE(ReadBytes(written), PageBytes({"52,5 mVok", "3", "1,3125 Mpx", "Q10"}));
    QCOMPARE(recorder_.events.size(), std::size_t(2));
    QCOMPARE(recorder_.events[0].kind, Kind::InformationBox);
    QCOMPARE(recorder_.events[0].text, QString("File creato correttamente."));
    QCOMPARE(recorder_.events[1].url, QUrl::fromLocalFile(written));
    QVERIFY(window.isVisible());

    // The second export proposes the first name; cancelling it changes nothing.
    QFile::resize(written, 10);
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        // value(0) gives an empty string when nothing is selected, where an index would fail.
        proposed = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    window.bhtml->click();
    QCOMPARE(proposed, written);
    // The file was cut to ten bytes before this export, so a page written in spite of the cancel
    // would show in its size. The unchanged event count shows that nothing was announced or opened
    // either.
    QCOMPARE(ReadBytes(written).size(), 10);
    QCOMPARE(recorder_.events.size(), std::size_t(2));

    // A fresh window's dialog starts with an empty name.
    TfrmTarga second;
    second.show();
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        proposed = FileNameEdit(dialog)->text();
        dialog->reject();
    });
    second.bhtml->click();
    // `proposed` still held the first window's path before this, so the empty string comes from
    // the new dialog: the last name belongs to one window and is not shared.
    QCOMPARE(proposed, QString());
    second.close();
    window.close();
}

void NameplateWindowTest::aReadOnlyTargetEndsInTheDefaultErrorBox()
{
    const QString path = folder_.filePath("readonly.htm");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    TfrmTarga window;
    window.SetNameplate(3, "Q10", 52.5L, 1.3125L);
    window.show();
    QString errorCaption;
    // The answers are nested in the order in which the windows appear: save dialog, question,
    // error. Each inner one is queued before the step that brings up its window.
    AnswerModal<QFileDialog>([&](QFileDialog* dialog) {
        // First the dialog's own question before replacing a file, then the error.
        AnswerModal<QMessageBox>([&](QMessageBox* question) {
            // Both boxes are QMessageBox, so the type alone cannot tell them apart; passing
            // `question` as the one to skip keeps this answer off it.
            AnswerModal<QMessageBox>([&](QMessageBox* error) {
                errorCaption = error->windowTitle();
                PressOk(error);
            }, question);
            question->button(QMessageBox::Yes)->click();
        });
        ChooseFile(dialog, path);
    });
    window.bhtml->click();

    QCOMPARE(errorCaption, QString("Lisanza"));
    // The question about replacing the file comes from Qt's dialog and is not recorded. The single
    // event is the error, so no success message was shown and nothing was opened.
    QCOMPARE(recorder_.events.size(), std::size_t(1));
    QCOMPARE(recorder_.events[0].kind, Kind::DefaultErrorBox);
    // The closing full stop is added for display because the path ends in a letter.
    QCOMPARE(recorder_.events[0].text, "Cannot create file " + path + ".");
    QCOMPARE(ReadBytes(path), QByteArray("old"));
    QVERIFY(window.isVisible());
    window.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// Supplies main(), which creates the QApplication before the test object. The .moc include after
// it is needed because the Q_OBJECT class is declared in a source file rather than a header.
QTEST_MAIN(NameplateWindowTest)
#include "nameplate_window_test.moc"
