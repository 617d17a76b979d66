#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "corvello.h"
#include "error.h"
#include "print_qt.h"
#include "save_and_open.h"
#include "shell_seam.h"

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

// A write that fails part way: a child process may write files of at most
// 64 KiB (with SIGXFSZ ignored, the write beyond that fails with EFBIG) and
// tries to replace the old file with 1 MiB. The old file must come through
// byte for byte, and no temporary file may stay behind.
TEST_F(SaveAndOpenTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    const QString path = PathOf("report.txt");
    const QByteArray old = "the old report\r\nsecond line\r\n";
    WriteBytes(path, old);
    const std::vector<std::string> lines(1024, std::string(1022, 'x'));

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64 * 1024, 64 * 1024};
        int status = setrlimit(RLIMIT_FSIZE, &limit) == 0 ? 1 : 4;
        if (status == 1) {
            const std::string message = ErrorOf([&] { WriteLinesToFile(path, lines); });
            status = message == "Stream write error" ? 0 : message == "<no error>" ? 2 : 3;
        }
        _exit(status);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1/2: no error, 3: another message, 4: no size limit";
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(FolderEntries(), QStringList{"report.txt"});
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
