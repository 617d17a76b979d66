/*
 * Checks the message boxes in two ways: by answering real modal boxes, and by reading what a
 * recording shell was asked to do. A modal box holds up its caller, so a test that shows one first
 * queues the answer with AnswerModal, then makes the call, and afterwards compares what the answer
 * noted in local variables. The other tests put a ShellRecorder in place through ScopedShell and
 * look at its events. After each test function and data row, cleanup checks that no answer or
 * window is left over.
 */
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <new>
#include <stdexcept>

#include "measure/errors/error.h"
#include "output/corvello.h"
#include "output/default_error_box.h"
#include "output/save_and_open.h"
#include "output/wait_cursor.h"
#include "testing/modal_answer.h"
#include "testing/shell_recorder.h"

using tavo::testing::AnswerModal;
using tavo::testing::MissedModals;

// The real boxes, shown offscreen and answered as a user would.
class MessageBoxesTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    // Qt Test finds this by its name and runs boxes once for each row it adds.
    void boxes_data();
    void boxes();
    void escapeAnswersTheBox();
    void theFileOpensOnlyAfterTheAnnouncementCloses();
    void guardedShowsAnyFailureInTheDefaultBox();
    void theWaitCursorIsBackBeforeTheBoxShows();
};

namespace {

// Travels through the data table as an int, which Qt Test can hold without registering a type, and
// is cast back in boxes.
enum class Box { Error, DefaultError, Information };

// Copied while the box is up, since the box must not be touched once it has been answered.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    bool okIsDefault = false;
    bool okAnswersEscape = false;
};

SeenBox Look(QMessageBox* box)
{
    SeenBox seen;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    // The & only marks the shortcut letter, and where it stands can vary with the platform's
    // style.
    for (QAbstractButton* button : box->buttons())
        seen.buttons << button->text().remove('&');
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    // Without the test of ok, a box with neither an OK button nor a default one would compare null
    // with null and pass.
    seen.okIsDefault = ok && box->defaultButton() == ok;
    seen.okAnswersEscape = ok && box->escapeButton() == ok;
    return seen;
}

// Does not return until the box is answered, so the answer must be queued before the call.
void Show(Box box, const QString& message)
{
    switch (box) {
    case Box::Error:
        tavo::ShowError(message);
        break;
    case Box::DefaultError:
        tavo::ShowDefaultError(message);
        break;
    case Box::Information:
        tavo::ShowInformation(message);
        break;
    }
}

} // namespace

void MessageBoxesTest::cleanup()
{
    QCOMPARE(MissedModals(), 0);
    QCOMPARE(tavo::testing::ForgetPendingAnswers(), 0);
    // Hidden top-level widgets may remain; only one still on screen fails the test.
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY2(!widget->isVisible(), qPrintable(widget->metaObject()->className()));
}

void MessageBoxesTest::boxes_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("icon");

    const QString notCreated = QString::fromUtf8("C'è stato un errore nella creazione del file.");
    QTest::newRow("error") << int(Box::Error) << notCreated << "Error" << notCreated
                           << int(QMessageBox::Critical);
    QTest::newRow("default error, full stop added")
        << int(Box::DefaultError) << "Bitmap image is not valid"
        << "Lisanza" << "Bitmap image is not valid." << int(QMessageBox::Critical);
    // This text ends in a bracket and must be shown as it came, while the row above gains a full
    // stop.
    QTest::newRow("default error, no full stop")
        << int(Box::DefaultError) << "Unknown picture file extension (.jpg)"
        << "Lisanza" << "Unknown picture file extension (.jpg)" << int(QMessageBox::Critical);
    QTest::newRow("information, plain text")
        << int(Box::Information) << "File creato <b>correttamente</b>."
        << "Lisanza" << "File creato <b>correttamente</b>." << int(QMessageBox::NoIcon);
}

void MessageBoxesTest::boxes()
{
    QFETCH(int, box);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(int, icon);

    // The defaults fail the checks below, so the test cannot pass if the box is never seen.
    SeenBox seen;
    bool plain = false;
    AnswerModal<QMessageBox>([&](QMessageBox* shown) {
        seen = Look(shown);
        // Qt's default format would take the <b> of the last row for markup. Comparing the text
        // alone would not show it, because text() returns the tags either way.
        plain = shown->textFormat() == Qt::PlainText;
        shown->button(QMessageBox::Ok)->click();
    });
    Show(Box(box), message);

    QCOMPARE(seen.caption, caption);
    QCOMPARE(seen.text, text);
    QCOMPARE(int(seen.icon), icon);
    QCOMPARE(seen.buttons, QStringList{"OK"});
    QVERIFY(seen.okIsDefault);
    QVERIFY(seen.okAnswersEscape);
    QVERIFY(plain);
}

void MessageBoxesTest::escapeAnswersTheBox()
{
    bool answered = false;
    AnswerModal<QMessageBox>([&](QMessageBox* shown) {
        QTest::keyClick(shown, Qt::Key_Escape);
        answered = true;
    });
    // Coming back from this call is what shows that Escape closed the box; answered only shows
    // that the box came up.
    tavo::ShowError("Stream write error");
    QVERIFY(answered);
}

void MessageBoxesTest::theFileOpensOnlyAfterTheAnnouncementCloses()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("report.txt");
    // In this mode the recorder notes the box and the real one still appears, so there is
    // something to answer.
    tavo::ShellRecorder recorder(tavo::ShellRecorder::Boxes::Show);
    tavo::ScopedShell shell(recorder);

    std::size_t eventsWhileUp = 0;
    QString announcement;
    AnswerModal<QMessageBox>([&](QMessageBox* shown) {
        // Taken before the key press, because the file may be opened as soon as the box closes.
        eventsWhileUp = recorder.events.size();
        announcement = shown->text();
        QTest::keyClick(shown, Qt::Key_Return);
    });
    tavo::SaveAndOpen(path, {"A", ""});

    QCOMPARE(announcement, QString("File creato correttamente."));
    QCOMPARE(eventsWhileUp, std::size_t(1));  // the announcement only, nothing opened yet
    QCOMPARE(recorder.events.size(), std::size_t(2));
    QCOMPARE(recorder.events[1].kind, tavo::ShellRecorder::Kind::Open);
    QCOMPARE(recorder.events[1].url, QUrl::fromLocalFile(path));
}

void MessageBoxesTest::guardedShowsAnyFailureInTheDefaultBox()
{
    struct Case {
        const char* name;
        std::function<void()> handler;
        QString shown;  // empty: no box
    };
    const Case cases[] = {
        {"the core's own", [] { throw tavo::Error(tavo::ErrorKind::BitmapNotValid); },
         "Bitmap image is not valid."},
        {"a failed allocation", [] { throw std::bad_alloc(); }, "Out of memory."},
        {"another standard exception", [] { throw std::out_of_range("index 7"); }, "index 7."},
        {"something that is no exception", [] { throw 42; }, "Unknown error."},
        {"no failure", [] {}, ""},
    };
    for (const Case& c : cases) {
        tavo::ShellRecorder recorder;
        tavo::ScopedShell shell(recorder);
        // No answer is queued in this test: the recorder takes the box in place of a real one. A
        // throw that got past Guarded would end the test here.
        tavo::Guarded(c.handler);
        if (c.shown.isEmpty()) {
            QVERIFY2(recorder.events.empty(), c.name);
            continue;
        }
        QCOMPARE(recorder.events.size(), std::size_t(1));
        QVERIFY2(recorder.events[0].kind == tavo::ShellRecorder::Kind::DefaultErrorBox, c.name);
        QCOMPARE(recorder.events[0].text, c.shown);
    }
}

void MessageBoxesTest::theWaitCursorIsBackBeforeTheBoxShows()
{
    // Records whether a wait cursor was up when the box was asked for.
    struct CursorAtBox : tavo::ShellRecorder {
        // Looks at the cursor first, then passes the text on so that the event is still recorded.
        void DefaultErrorBox(const QString& text) override
        {
            cursorUp = QApplication::overrideCursor() != nullptr;
            ShellRecorder::DefaultErrorBox(text);
        }
        // Starts as true, so the check below fails if the box is never asked for.
        bool cursorUp = true;
    } recorder;
    tavo::ScopedShell shell(recorder);

    // The throw unwinds waiting before any handler in Guarded can run, so the cursor must be
    // restored by the time the box is asked for. QVERIFY leaves only the lambda; the missing event
    // then fails the count below.
    tavo::Guarded([] {
        const tavo::WaitCursor waiting;
        QVERIFY(QApplication::overrideCursor());
        throw 42;
    });

    QCOMPARE(recorder.events.size(), std::size_t(1));
    QVERIFY(!recorder.cursorUp);
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(MessageBoxesTest)
#include "message_boxes_test.moc"
