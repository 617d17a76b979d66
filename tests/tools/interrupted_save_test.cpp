// lisanza-report's signals while the page is saved: a save cut short by
// SIGINT, SIGTERM or SIGHUP leaves the old page as it was and no temporary
// file beside it, and the signal still ends the process.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "output/line_file.h"
#include "testing/report_folder.h"
#include "tools/interrupt_signals.h"

namespace {

namespace fs = std::filesystem;

class InterruptedSave : public tavo::testing::ReportFolder {};

// A child process set up as the tool sets itself up starts a save, writes
// part of the page, says so through a pipe and waits there for good; the
// signal comes while the temporary file is known to be there.
TEST_F(InterruptedSave, ASignalTakesTheTemporaryFileAwayAndStillEndsTheProcess)
{
    const std::string old = "<html>the old page</html>\r\n";
    const fs::path page = dir_ / "page.htm";
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (const bool existed : {true, false}) {
            SCOPED_TRACE(std::string(strsignal(signal)) +
                         (existed ? ", over an old page" : ", a new page"));
            fs::remove(page);
            if (existed)
                tavo::testing::WriteFile(page.string(), old);
            int told[2];
            ASSERT_EQ(::pipe(told), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(told[0]);
                // As a tool started in the foreground finds them, whatever
                // the test itself was started with.
                for (const int each : {SIGINT, SIGTERM, SIGHUP})
                    std::signal(each, SIG_DFL);
                tavo::report::PrepareSignalsForSaving();
                tavo::WriteFileWith(page.string(), [&](int descriptor) {
                    const bool written = ::write(descriptor, "<html>half", 10) == 10;
                    const char byte = written ? 'w' : 'x';
                    if (::write(told[1], &byte, 1) != 1)
                        _exit(3); // the test then hears nothing and fails
                    for (;;)
                        ::pause();
                    return written;
                });
                _exit(3); // the save ended: not what the test holds
            }
            ::close(told[1]);
            char byte = 0;
            const bool heard = ::read(told[0], &byte, 1) == 1;
            ::close(told[0]);
            if (heard) {
                // The save is under way: its temporary file is there.
                const std::vector<std::string> during = Entries();
                EXPECT_EQ(byte, 'w');
                EXPECT_EQ(during.size(), existed ? 2u : 1u);
                EXPECT_TRUE(std::any_of(during.begin(), during.end(), [](const std::string& name) {
                    return name.starts_with(".tavo-save-");
                }));
            }
            ::kill(child, signal);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(heard);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
            EXPECT_EQ(Entries(), existed ? std::vector<std::string>{"page.htm"}
                                         : std::vector<std::string>{});
            if (existed) {
                EXPECT_EQ(tavo::testing::ReadAll(page), old);
            }
        }
    }
}

} // namespace
