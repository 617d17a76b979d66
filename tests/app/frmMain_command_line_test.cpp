// `tavo FILE...`: what the command line asks for, the sheets it names added
// to the list, and --help and --version answered without a display.

#include <QByteArrayList>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <QTreeWidget>

#include "app/command_line.h"
#include "app/frmMainUnit.h"
#include "app/report_box.h"
#include "testing/dialog_answers.h"
#include "testing/main_window_test.h"
#include "testing/main_window_steps.h"
#include "testing/modal_answer.h"

using tavo::TfrmMain;
using namespace tavo::testing;

// Checks the command line at three levels. Argument lists go straight to ReadCommandLine, which
// needs no window; the built program is run as a child process, because its exit code, its output
// and its start without a display show only from outside; and paths are handed to a live main
// window through AddSheetsOneByOne, whose list, labels and recorded errors are then read back. The
// first two tests take their cases from tables, and no test passes a result on to another.
class TfrmMainCommandLineTest : public MainWindowTest {
    Q_OBJECT

private slots:
    // QtTest pairs a slot with its table by name, so a slot and its _data partner must be renamed
    // together.
    void commandLineRequests_data();
    void commandLineRequests();
    void helpAndVersionNeedNoDisplay_data();
    void helpAndVersionNeedNoDisplay();
    void commandLineSheetsAreAddedOneByOne();
};

void TfrmMainCommandLineTest::commandLineRequests_data()
{
    using Request = tavo::CommandLine::Request;
    // Column names and types must match the QFETCH lines of the test, or QtTest aborts the run.
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<int>("request");
    QTest::addColumn<QByteArrayList>("files");
    QTest::newRow("nothing") << QByteArrayList{} << int(Request::Start) << QByteArrayList{};
    QTest::newRow("files in order")
        << QByteArrayList{"b.bmp", "/x/a.bmp", "b.bmp"} << int(Request::Start)
        << QByteArrayList{"b.bmp", "/x/a.bmp", "b.bmp"};
    // The byte E0 followed by "g" is not valid UTF-8, so a trip through QString would lose it; a
    // lone "-" counts as a file, not as an option.
    QTest::newRow("bytes kept") << QByteArrayList{"p\xE0gina.bmp", "-"} << int(Request::Start)
                                << QByteArrayList{"p\xE0gina.bmp", "-"};
    // Help beats both the unknown option before it and --version after it, and the file is still
    // collected.
    QTest::newRow("help wins") << QByteArrayList{"a.bmp", "--bogus", "-h", "--version"}
                               << int(Request::Help) << QByteArrayList{"a.bmp"};
    QTest::newRow("version") << QByteArrayList{"--version", "a.bmp"} << int(Request::Version)
                             << QByteArrayList{"a.bmp"};
    QTest::newRow("unknown option")
        << QByteArrayList{"a.bmp", "--bogus"} << int(Request::Mistake) << QByteArrayList{"a.bmp"};
    // Only the first "--" ends the options: the later one is itself a file name.
    QTest::newRow("files after --")
        << QByteArrayList{"--", "--help", "-x.bmp", "--"} << int(Request::Start)
        << QByteArrayList{"--help", "-x.bmp", "--"};
}

void TfrmMainCommandLineTest::commandLineRequests()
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
    // The mistake text must be filled for a Mistake and empty for every other request.
    QCOMPARE(line.mistake.empty(), request != int(tavo::CommandLine::Request::Mistake));
}

void TfrmMainCommandLineTest::helpAndVersionNeedNoDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("error");
    // Without a display an X11 program could not start: these never try.
    QTest::newRow("--version") << QStringList{"--version"} << "xcb" << 0 << "tavo 1.2\n"
                               << "";
    QTest::newRow("--help") << QStringList{"--help", "a.bmp"} << "xcb" << 0
                            << "Usage: tavo [OPTION]... [FILE]...\n"
                            << "";
    QTest::newRow("an option nobody knows") << QStringList{"a.bmp", "--bogus"} << "xcb" << 2 << ""
                                            << "tavo: unknown option '--bogus'\n";
    // Qt's own pair must not be taken for a mistake: the complaint has to name --bogus, not
    // -platform. The empty platform leaves QT_QPA_PLATFORM unset, so the argument alone decides.
    QTest::newRow("Qt's option, then ours")
        << QStringList{"-platform", "offscreen", "--bogus"} << "" << 2 << ""
        << "tavo: unknown option '--bogus'\n";
}

void TfrmMainCommandLineTest::helpAndVersionNeedNoDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, error);
    QProcess tavo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Cleared so that the result does not depend on the desktop session the test runs in.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QLatin1String(name));
    }
    if (!platform.isEmpty()) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    }
    tavo.setProcessEnvironment(environment);
    tavo.start(QStringLiteral(TAVO_PROGRAM), arguments);
    QVERIFY(tavo.waitForFinished(30000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(tavo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tavo.exitCode(), status);
    const QString printed = QString::fromUtf8(tavo.readAllStandardOutput());
    const QString complaint = QString::fromUtf8(tavo.readAllStandardError());
    // The expected output is only a beginning, as the help goes on after its usage line; an empty
    // one demands that nothing at all was printed.
    QVERIFY2(out.isEmpty() ? printed.isEmpty() : printed.startsWith(out), qPrintable(printed));
    // (Qt may say something of its own first.)
    QVERIFY2(error.isEmpty() ? complaint.isEmpty() : complaint.contains(error),
             qPrintable(complaint));
}

// The sheets of `tavo FILE...` go on the list as one-file adds, in order; one
// that cannot be loaded shows its box and the others are still added.
void TfrmMainCommandLineTest::commandLineSheetsAreAddedOneByOne()
{
    TfrmMain& w = fixture_.Window();
    const QString first = fixture_.Sheet(QStringLiteral("first.bmp"), 3, 3, 1);
    const QString missing = fixture_.File(QStringLiteral("missing.bmp"));
    const QString last = fixture_.Sheet(QStringLiteral("last.bmp"), 3, 3, 1);
    // The missing file stands in the middle to show that adding goes on after it, and the first
    // path comes twice to show that duplicates are kept.
    w.AddSheetsOneByOne({Bytes(first), Bytes(missing), Bytes(last), Bytes(first)});
    QCOMPARE(Column(w.lista, 0), (QStringList{"1", "2", "3"}));
    QCOMPARE(Column(w.lista, 1), (QStringList{first, last, first}));
    QCOMPARE(w.txtimage->text(), first);
    QCOMPARE(w.lcount->text(), QStringLiteral("3"));
    // The whole list is compared, so the three good adds must have raised no error.
    QCOMPARE(fixture_.DefaultErrors(),
             QStringList{QStringLiteral("Cannot open file ") + missing + "."});
}

QTEST_MAIN(TfrmMainCommandLineTest)
#include "frmMain_command_line_test.moc"
