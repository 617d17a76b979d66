// A run whose measuring threads cannot be started (a process or thread limit)
// measures its sheets on its own thread and still gives the whole report; so
// does the measuring pool taken without column steps, as the headless report
// takes it.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "measure/run/calculation.h"
#include "measure/run/measuring_pool.h"
#include "testing/report_view.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

// The process's address space now, in bytes.
rlim_t AddressSpaceInUse()
{
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

enum ChildResult { kWholeReport = 0, kWrongReport = 1, kFailed = 2, kThreadsStarted = 3 };

// In a child process whose address space leaves no room for a thread's stack
// (a limit that binds root too, unlike a process limit), so that every thread
// the run asks for is refused with std::system_error.
int RunWithoutThreads(const std::vector<std::string>& paths)
{
    const rlim_t room = AddressSpaceInUse() + 4 * 1024 * 1024; // below one 8 MiB stack
    const rlimit limit{room, room};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return kFailed;
    try {
        std::thread([] {}).join();
        return kThreadsStarted; // this system gives threads smaller stacks
    } catch (const std::system_error&) {
    }
    ReportView view;
    for (const std::string& path : paths)
        view.sheets.push_back(SheetRef{path});
    try {
        RunCalculation(view);
    } catch (...) {
        return kFailed;
    }
    const bool whole = view.stored && view.report.size() == 6 + 10 * paths.size() + 3
        && view.report[9] == "Nero: 5 px" && view.report[19] == "Nero: 12 px"
        && view.report[29] == "Nero: 0 px";
    if (!whole)
        return kWrongReport;
    // The pool as the headless report drives it: no steps, every sheet taken.
    try {
        MeasuringPool pool(4);
        for (std::size_t row = 0; row < paths.size(); ++row)
            pool.Offer(std::int32_t(row), SheetRef{paths[row]});
        const std::int32_t counts[] = {5, 12, 0};
        const std::int32_t widths[] = {7, 30, 9};
        for (std::int32_t row = 0; row < 3; ++row) {
            if (pool.TakeSize(row).width != widths[row] || pool.TakeCount(row, {}) != counts[row])
                return kWrongReport;
        }
    } catch (...) {
        return kFailed;
    }
    return kWholeReport;
}

TEST(CalculationWithoutThreads, TheRunMeasuresOnItsOwnThread)
{
    TempDir dir;
    Mask five = Mask::Blank(7, 3);
    for (int i = 0; i < 5; ++i)
        five.black[std::size_t(i) * 4] = true;
    Mask twelve = Mask::Blank(30, 20);
    for (int i = 0; i < 12; ++i)
        twelve.black[std::size_t(i) * 37] = true;
    const std::vector<std::string> paths = {
        dir.Write("five.bmp", WriteSheet(five, SheetForm::Mono1)),
        dir.Write("twelve.bmp", WriteSheet(twelve, SheetForm::Rle8)),
        dir.Write("blank.bmp", WriteSheet(Mask::Blank(9, 9), SheetForm::Rgb24)),
    };
    // No thread has run in this process yet, so no freed stack is kept for
    // reuse: the child's threads would need fresh ones.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(RunWithoutThreads(paths));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kThreadsStarted)
        GTEST_SKIP() << "threads start within the limit here";
    EXPECT_EQ(WEXITSTATUS(status), kWholeReport);
}

} // namespace
