// hostile-inputs [--keep DIR]
// Files whose headers claim far more than their bytes hold, each run through
// lisanza-report and the sheet viewer (sheet-viewer-demo, offscreen) from this
// program's own directory. Prints the wall time, the processor time (user and
// system) and the peak memory of every run, and the processor time beyond the
// same program's start-up on a 2 x 2 sheet (the least of three runs); exits 1
// when that is 0.1 s or more, or the peak 64 MiB or more. The processor time
// decides, since on a shared machine the wall time mostly says how busy it is.
// Run it with QT_QPA_PLATFORM=offscreen where there is no display.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sheet_writer.h"

namespace {

namespace fs = std::filesystem;
using tavo::testing::Bytes;
using tavo::testing::CodedSheet;
using tavo::testing::RawSheet;

constexpr double kMostSeconds = 0.1;
constexpr long kMostKiB = 64 * 1024;

// An enhanced metafile of 100 bytes whose frame is 2^31 - 1 pixels wide and
// no pixel high.
std::string HugeFrameMetafile()
{
    std::string file(100, '\0');
    tavo::testing::PutLe32(file, 0, 1);             // header record
    tavo::testing::PutLe32(file, 4, 88);            // its size
    tavo::testing::PutLe32(file, 32, INT32_MAX);    // frame right, 0.01 mm
    tavo::testing::PutLe32(file, 40, 0x464D4520);   // " EMF"
    tavo::testing::PutLe32(file, 72, 100);          // device: 100 pixels ...
    tavo::testing::PutLe32(file, 76, 100);
    tavo::testing::PutLe32(file, 80, 1);            // ... per millimetre
    tavo::testing::PutLe32(file, 84, 1);
    return file;
}

struct Measured {
    int status = -1;
    double seconds = 0;    // wall
    double cpuSeconds = 0; // user and system
    long peakKiB = 0;
};

double Seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

Measured RunMeasured(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    std::fflush(stdout); // the child's stdout is thrown away, not its copy of ours
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Measured measured;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const auto wall = std::chrono::steady_clock::now() - start;
    measured.seconds = std::chrono::duration<double>(wall).count();
    measured.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    measured.peakKiB = usage.ru_maxrss;
    measured.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    return measured;
}

} // namespace

int main(int argc, char* argv[])
{
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const bool keep = argc == 3 && std::string(argv[1]) == "--keep";
    const fs::path dir = keep ? fs::path(argv[2]) : fs::temp_directory_path() / "hostile-inputs";
    fs::create_directories(dir);
    const auto file = [&dir](const char* name, const std::string& bytes) {
        const std::string path = (dir / name).string();
        tavo::testing::WriteFile(path, bytes);
        return path;
    };

    RawSheet noRows;
    noRows.width = INT32_MAX;
    noRows.height = 0;
    noRows.bitCount = 1;
    noRows.palette = {0x000000, 0xFFFFFF};
    const std::string wide =
        file("wide-one-row.bmp", CodedSheet(8, INT32_MAX, 1, Bytes({3, 1, 0, 1})));
    const std::string wide28 =
        file("wide-2-28.bmp", CodedSheet(8, 1 << 28, 1, Bytes({3, 1, 0, 1})));
    const std::string empty = file("wide-no-rows.bmp", tavo::testing::WriteRawSheet(noRows));
    const std::string frame = file("huge-frame.emf", HugeFrameMetafile());
    const std::string tall =
        file("tall-one-column.bmp", CodedSheet(8, 1, INT32_MAX, Bytes({1, 1, 0, 1})));
    // One column of 2^31 - 1 rows over 4 GiB of ends of line, all of it a
    // hole in the file; it follows a sheet that fails.
    const std::string sparse = file("sparse-one-column.bmp", CodedSheet(8, 1, INT32_MAX, ""));
    fs::resize_file(sparse, 62 + (std::uintmax_t{1} << 32));
    const std::string missing = (dir / "missing.bmp").string();
    const std::string small = file("small.bmp", CodedSheet(8, 2, 2, Bytes({1, 1, 0, 1})));

    const std::string report = (bin / "lisanza-report").string();
    const std::string viewer = (bin / "sheet-viewer-demo").string();
    struct Run {
        const char* what;
        std::vector<std::string> command;
    };
    const std::vector<Run> runs = {
        {"report: run-length 2^31-1 x 1, 66 bytes", {report, wide}},
        {"report: 2^31-1 x 0, 62 bytes", {report, empty}},
        {"report: metafile frame 2^31-1 x 0, 100 bytes", {report, frame}},
        {"report: 1 x 2^31-1, 66 bytes", {report, tall}},
        {"report: missing, then 1 x 2^31-1 over 4 GiB", {report, missing, sparse}},
        {"report: the wide one four times", {report, wide, wide, wide, wide}},
        {"viewer: run-length 2^31-1 x 1, fitted", {viewer, wide, "--time"}},
        {"viewer: run-length 2^31-1 x 1, at 1:1", {viewer, wide, "--zoom", "1:1", "--time"}},
        {"viewer: run-length 2^28 x 1, at 1:1", {viewer, wide28, "--zoom", "1:1", "--time"}},
        {"viewer: 1 x 2^31-1, at 1:1", {viewer, tall, "--zoom", "1:1", "--time"}},
    };
    // Start-up alone: the least of three runs on a small sheet.
    const auto startUp = [&](const std::vector<std::string>& command) {
        double least = 1e9;
        for (int i = 0; i < 3; ++i)
            least = std::min(least, RunMeasured(command).cpuSeconds);
        return least;
    };
    const double reportStart = startUp({report, small});
    const double viewerStart = startUp({viewer, small, "--time"});
    std::printf("processor time of the start-up on a 2 x 2 sheet: lisanza-report %.3f s, "
                "viewer %.3f s\n", reportStart, viewerStart);

    bool within = true;
    std::printf("%-46s %4s %7s %7s %9s %9s\n", "input", "exit", "wall s", "cpu s", "beyond s",
                "peak MiB");
    for (const Run& run : runs) {
        const Measured m = RunMeasured(run.command);
        const double startUpTime = run.command[0] == viewer ? viewerStart : reportStart;
        const double beyond = m.cpuSeconds - startUpTime;
        const bool ok = beyond < kMostSeconds && m.peakKiB < kMostKiB;
        within = within && ok;
        std::printf("%-46s %4d %7.3f %7.3f %9.3f %9.1f%s\n", run.what, m.status, m.seconds,
                    m.cpuSeconds, beyond, m.peakKiB / 1024.0, ok ? "" : "  over");
    }
    if (!keep)
        fs::remove_all(dir);
    return within ? 0 : 1;
}
