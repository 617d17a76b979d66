#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "measure/errors/error.h"
#include "output/corvello.h"
#include "output/nameplate_page_writer.h"
#include "output/save_and_open.h"
#include "testing/shell_recorder.h"
#include "tests/output/print_qt.h"

namespace tavo {
namespace {

using Kind = ShellRecorder::Kind;

constexpr QDir::Filters AllEntries = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The message of the Error that the call throws, or "<no error>".
template <typename Call>
std::string ErrorOf(Call call)
{
    try {
        call();
    } catch (const Error& error) {
        return error.what();
    }
    return "<no error>";
}

class SaveAndOpenTest : public ::testing::Test {
protected:
    QString PathOf(const QString& name) const { return folder.filePath(name); }
    QStringList FolderEntries() const
    {
        return QDir(folder.path()).entryList(AllEntries);
    }

    QTemporaryDir folder;
    ShellRecorder recorder;
    ScopedShell shell{recorder};
};

TEST_F(SaveAndOpenTest, EveryLineEndsWithCrLfAndBytesStayAsTheyAre)
{
    const QString path = PathOf("report.txt");
    SaveAndOpen(path, {"A", ""});
    EXPECT_EQ(ReadBytes(path), QByteArray("A\r\n\r\n"));

    // Bytes above 127 (Windows-1252 "à", UTF-8 "è") pass unchanged; no BOM.
    WriteLinesToFile(path, {"\xE0", "\xC3\xA8 x", "tab\there"});
    EXPECT_EQ(ReadBytes(path), QByteArray("\xE0\r\n\xC3\xA8 x\r\ntab\there\r\n"));

    WriteLinesToFile(path, {});
    EXPECT_EQ(ReadBytes(path), QByteArray());
}

// A picture or a drawing: its bytes as they stand (NUL, CR, LF and all), then
// the same announcement and opening as a report.
TEST_F(SaveAndOpenTest, BytesAreWrittenAsTheyStandThenAnnouncedAndOpened)
{
    const QString path = PathOf("chart.png");
    WriteBytes(path, QByteArray(5000, 'x'));
    const std::string bytes("\x89PNG\r\n\x1A\n\0\0tail\n", 15);
    SaveBytesAndOpen(path, bytes);
    EXPECT_EQ(ReadBytes(path), QByteArray::fromStdString(bytes));
    EXPECT_EQ(FolderEntries(), QStringList{"chart.png"});
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].kind, Kind::InformationBox);
    EXPECT_EQ(recorder.events[1].url, QUrl::fromLocalFile(path));
}

TEST_F(SaveAndOpenTest, AShorterReportReplacesALongerFileWhole)
{
    const QString path = PathOf("report.txt");
    WriteBytes(path, QByteArray(10000, 'x'));
    SaveAndOpen(path, {"short"});
    EXPECT_EQ(ReadBytes(path), QByteArray("short\r\n"));
    EXPECT_EQ(FolderEntries(), QStringList{"report.txt"});
}

TEST_F(SaveAndOpenTest, AnnouncesTheFileThenOpensIt)
{
    const QString path = PathOf("nameplate page.htm");
    SaveAndOpen(path, {"<html>"});
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].kind, Kind::InformationBox);
    EXPECT_EQ(recorder.events[0].text, QString("File creato correttamente."));
    EXPECT_EQ(recorder.events[1].kind, Kind::Open);
    EXPECT_EQ(recorder.events[1].url, QUrl::fromLocalFile(path));
}

// With no program that opens the file (no desktop launcher), the user is told
// where it is, after the announcement; "&About" stays silent either way.
TEST_F(SaveAndOpenTest, AFileNoProgramOpensIsShownWhereItIs)
{
    recorder.opens = false;
    const QString path = PathOf("nameplate page.htm");
    SaveAndOpen(path, {"<html>"});
    ASSERT_EQ(recorder.events.size(), 3u);
    EXPECT_EQ(recorder.events[0].text, QString("File creato correttamente."));
    EXPECT_EQ(recorder.events[1].kind, Kind::Open);
    EXPECT_EQ(recorder.events[2].kind, Kind::InformationBox);
    EXPECT_EQ(recorder.events[2].text,
              "Nessun programma ha potuto aprire il file, che si trova qui:\n" + path);
    EXPECT_EQ(NotOpenedText(path), recorder.events[2].text);

    recorder.events.clear();
    EXPECT_FALSE(OpenDocument("https://www.orvanni.it/tavo/"));
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].kind, Kind::Open);
}

enum class Target { MissingFolder, Folder, ReadOnlyFile, ReadOnlyFolder };

std::string TargetName(const ::testing::TestParamInfo<Target>& info)
{
    static const char* const names[] = {"MissingFolder", "Folder", "ReadOnlyFile",
                                        "ReadOnlyFolder"};
    return names[static_cast<int>(info.param)];
}

class CannotCreateTest : public SaveAndOpenTest, public ::testing::WithParamInterface<Target> {};

TEST_P(CannotCreateTest, FailsWithThePathAndAnnouncesNothing)
{
    QString path;
    QString lockedPath;  // made read-only for the test, writable again after
    switch (GetParam()) {
    case Target::MissingFolder:
        path = PathOf("missing/report.txt");
        break;
    case Target::Folder:
        path = PathOf("folder");
        ASSERT_TRUE(QDir(folder.path()).mkdir("folder"));
        break;
    case Target::ReadOnlyFile:
        path = lockedPath = PathOf("report.txt");
        WriteBytes(path, "old\r\n");
        break;
    case Target::ReadOnlyFolder:
        ASSERT_TRUE(QDir(folder.path()).mkdir("locked"));
        lockedPath = PathOf("locked");
        path = PathOf("locked/report.txt");
        break;
    }
    if (!lockedPath.isEmpty()) {
        ASSERT_TRUE(QFile::setPermissions(lockedPath, QFile::ReadOwner | QFile::ReadGroup |
                                                          QFile::ReadOther | QFile::ExeOwner));
    }

    EXPECT_EQ(ErrorOf([&] { SaveAndOpen(path, {"new"}); }),
              "Cannot create file " + path.toStdString());
    EXPECT_TRUE(recorder.events.empty());
    if (GetParam() == Target::ReadOnlyFile) {
        EXPECT_EQ(ReadBytes(path), QByteArray("old\r\n"));
    }
    if (GetParam() == Target::ReadOnlyFolder) {
        EXPECT_TRUE(QDir(lockedPath).isEmpty(AllEntries));
    }

    if (!lockedPath.isEmpty())
        QFile::setPermissions(lockedPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

INSTANTIATE_TEST_SUITE_P(Targets, CannotCreateTest,
                         ::testing::Values(Target::MissingFolder, Target::Folder,
                                           Target::ReadOnlyFile, Target::ReadOnlyFolder),
                         TargetName);

// The message of the Error that call throws in a child process that may write
// files of at most limit bytes (with SIGXFSZ ignored, a write beyond that
// fails with EFBIG); "<no error>" when it throws none.
template <typename Call>
std::string ErrorUnderSizeLimit(rlim_t limit, Call call)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "<no pipe>";
    const pid_t child = fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit rule{limit, limit};
        const std::string message =
            setrlimit(RLIMIT_FSIZE, &rule) == 0 ? ErrorOf(call) : "<no size limit>";
        const bool sent = ::write(pipeEnds[1], message.data(), message.size()) ==
                          static_cast<ssize_t>(message.size());
        _exit(sent ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string message;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return "<child lost>";
    return message;
}

// A write that fails part way, whether at a write of its own or only when the
// last bytes are flushed, for the report, a large report, the page and a
// picture, over an old file and where none was: the old file comes through
// byte for byte (or there stays none), no temporary file is left behind, and
// nothing is announced or opened.
TEST_F(SaveAndOpenTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    const QByteArray old = "the old report\r\nsecond line\r\n";
    const std::vector<std::string> report(40, std::string(48, 'x'));       // 2000 bytes
    const std::vector<std::string> large(1024, std::string(1022, 'x'));    // 1 MiB
    const QString path = PathOf("saved.txt");
    const std::string bytes = path.toStdString();
    struct Case {
        const char* what;
        std::function<void()> save;
    };
    const Case cases[] = {
        {"report", [&] { SaveAndOpen(path, report); }},
        {"large report", [&] { SaveAndOpen(path, large); }},
        {"page", [&] { WriteNameplatePage(bytes, CalculationResult{3, 52.5L, 1.3125L, "Q10"}); }},
        {"picture", [&] { SaveBytesAndOpen(path, std::string(3000, '\0')); }},
    };
    for (const Case& c : cases) {
        for (const bool existed : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (existed ? " over an old file" : " as a new file"));
            QFile::remove(path);
            if (existed)
                WriteBytes(path, old);
            EXPECT_EQ(ErrorUnderSizeLimit(1024, c.save), "Stream write error");
            EXPECT_EQ(ReadBytes(path), existed ? old : QByteArray("<missing>"));
            EXPECT_EQ(FolderEntries(), existed ? QStringList{"saved.txt"} : QStringList{});
        }
    }
    EXPECT_TRUE(recorder.events.empty());
}

// A symbolic link keeps pointing where it did; the file it names gets the text.
// A FIFO is written into and stays a FIFO.
TEST_F(SaveAndOpenTest, ALinkKeepsItsPlaceAndAFifoIsWrittenInPlace)
{
    const QString real = PathOf("real.txt");
    WriteBytes(real, "old\r\n");
    ASSERT_TRUE(QFile::link("real.txt", PathOf("link.txt")));
    SaveAndOpen(PathOf("link.txt"), {"new"});
    EXPECT_TRUE(QFileInfo(PathOf("link.txt")).isSymLink());
    EXPECT_EQ(ReadBytes(real), QByteArray("new\r\n"));
    EXPECT_EQ(FolderEntries(), (QStringList{"link.txt", "real.txt"}));

    const std::string fifo = PathOf("fifo").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    QByteArray received;
    std::thread reader([&] { received = ReadBytes(PathOf("fifo")); });
    const std::string message = ErrorOf([&] { WriteLinesToFile(fifo, {"A", ""}); });
    // A writer that never opened the FIFO would leave the reader waiting.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    reader.join();
    EXPECT_EQ(message, "<no error>");
    EXPECT_EQ(received, QByteArray("A\r\n\r\n"));
    struct stat status {};
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// A device that takes no bytes fails the report and the page alike, in place.
TEST_F(SaveAndOpenTest, AFullDeviceFailsWithAStreamWriteError)
{
    EXPECT_EQ(ErrorOf([] { WriteLinesToFile(std::string("/dev/full"), {"A", ""}); }),
              "Stream write error");
    EXPECT_EQ(ErrorOf([] {
                  WriteNameplatePage("/dev/full", CalculationResult{3, 52.5L, 1.3125L, "Q10"});
              }),
              "Stream write error");
    EXPECT_TRUE(recorder.events.empty());
}

// The message shows each control byte of the path as "?"; the file itself is
// made under its real name.
TEST_F(SaveAndOpenTest, ControlBytesOfThePathShowAsQuestionMarks)
{
    const QString missing = PathOf("no\r\nsuch\x7f" "folder/report.txt");
    EXPECT_EQ(ErrorOf([&] { SaveAndOpen(missing, {"x"}); }),
              "Cannot create file " + PathOf("no??such?folder/report.txt").toStdString());

    const QString odd = PathOf("a\tb\nc.txt");
    SaveAndOpen(odd, {"x"});
    EXPECT_EQ(ReadBytes(odd), QByteArray("x\r\n"));
}

TEST(OpenDocumentTest, WebAddressesStayAndPathsBecomeFileUrls)
{
    EXPECT_EQ(DocumentUrl("https://www.orvanni.it/tavo/"), QUrl("https://www.orvanni.it/tavo/"));
    EXPECT_EQ(DocumentUrl("file:///tmp/a.txt"), QUrl("file:///tmp/a.txt"));

    // Characters that mean something in a URL stay part of the file name.
    for (const QString& path : {QString("/tmp/a b#1?.txt"), QString("/tmp/100%.htm"),
                               QString("/tmp/x:y.txt"), QString("/tmp/\u00E0.txt")}) {
        const QUrl url = DocumentUrl(path);
        EXPECT_TRUE(url.isLocalFile()) << path.toStdString();
        EXPECT_EQ(url.toLocalFile(), path);
    }
    EXPECT_EQ(DocumentUrl("report.txt").toLocalFile(),
              QDir::current().absoluteFilePath("report.txt"));

    ShellRecorder recorder;
    ScopedShell shell(recorder);
    OpenDocument("https://www.orvanni.it/tavo/");
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].kind, Kind::Open);
    EXPECT_EQ(recorder.events[0].url, QUrl("https://www.orvanni.it/tavo/"));
}

} // namespace
} // namespace tavo
