// pdf-hostile [--keep DIR]
// PDF documents built to cost a reader time or memory (testing/pdf_test_files:
// page trees of a million pages, that loop or nest without end, objects and
// contents nested a million deep, sizes far beyond their bytes, forms that
// draw themselves), each run through pdf-count from this program's own
// directory. Prints what pdf-count says, its wall time, its processor time
// (user and system) beyond the same program's on a one-page document (the
// least of three runs each) and its peak memory. Work and memory are to
// follow a document's bytes, whatever it claims: exits 1 when that time is
// 0.1 s or more for each MiB of the document (at least 0.1 s), or the peak is
// 64 MiB or more beyond 16 times the document's size. The processor time
// decides, since on a shared machine the wall time mostly says how busy it is.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/pdf_test_files.h"
#include "testing/sheet_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr double kMostSecondsPerMiB = 0.1;
constexpr long kMostKiB = 64 * 1024;
constexpr long kMostKiBPerKiB = 16;

struct Measured {
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKiB = 0;
    std::string said; // pdf-count's first line
};

double Seconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

Measured RunCount(const fs::path& program, const std::string& file, const fs::path& said)
{
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (std::freopen(said.c_str(), "w", stdout) == nullptr ||
            std::freopen("/dev/null", "w", stderr) == nullptr)
            _exit(127);
        execl(program.c_str(), program.c_str(), file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Measured measured;
    measured.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measured.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    measured.peakKiB = usage.ru_maxrss;
    std::ifstream in(said);
    std::getline(in, measured.said);
    if (const auto space = measured.said.find(' '); space != std::string::npos)
        measured.said.erase(0, space + 1); // the file's name
    return measured;
}

// The least processor time of three runs, the largest peak.
Measured Least(const fs::path& program, const std::string& file, const fs::path& said)
{
    Measured least = RunCount(program, file, said);
    for (int run = 1; run < 3; ++run) {
        const Measured again = RunCount(program, file, said);
        least.cpuSeconds = std::min(least.cpuSeconds, again.cpuSeconds);
        least.seconds = std::min(least.seconds, again.seconds);
        least.peakKiB = std::max(least.peakKiB, again.peakKiB);
    }
    return least;
}

} // namespace

int main(int argc, char* argv[])
{
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    const fs::path program = bin / "pdf-count";
    const bool keep = argc == 3 && std::string(argv[1]) == "--keep";
    const fs::path dir = keep ? fs::path(argv[2]) : fs::temp_directory_path() / "pdf-hostile";
    fs::create_directories(dir);
    const fs::path said = dir / "said.txt";

    const std::string plainPath = (dir / "plain.pdf").string();
    tavo::testing::WriteFile(plainPath,
                             tavo::testing::OnePagePdf("q 144 0 0 96 0 0 cm /Im0 Do Q",
                                                       "/XObject << /Im0 5 0 R >>",
                                                       {tavo::testing::PdfStream(
                                                           "/Subtype /Image /Width 8 /Height 2"
                                                           " /ColorSpace /DeviceGray /BitsPerComponent 8",
                                                           std::string(16, '\0'))}));
    const Measured plain = Least(program, plainPath, said);
    std::printf("%-50s %9s %9s %9s %9s  %s\n", "document", "wall ms", "cpu+ ms", "peak MiB",
                "file MiB", "pdf-count says");
    std::printf("%-50s %9.1f %9.1f %9.1f %9.2f  %s\n", "a one-page document (the baseline)",
                plain.seconds * 1e3, plain.cpuSeconds * 1e3, plain.peakKiB / 1024.0,
                static_cast<double>(fs::file_size(plainPath)) / (1 << 20), plain.said.c_str());
    // The documents made and written by a child of this process, with a list
    // of their names: the runs are forked from it, and a fork's peak counts
    // the most its parent ever held.
    const fs::path list = dir / "names.txt";
    std::fflush(stdout);
    if (const pid_t writer = fork(); writer == 0) {
        std::ofstream names(list);
        int n = 0;
        for (const tavo::testing::HostilePdf& document : tavo::testing::HostilePdfs()) {
            const std::string path = (dir / ("hostile-" + std::to_string(++n) + ".pdf")).string();
            tavo::testing::WriteFile(path, document.bytes);
            names << path << '\t' << document.name << '\n';
        }
        names.close();
        _exit(0);
    } else {
        int status = 0;
        waitpid(writer, &status, 0);
    }
    std::vector<std::pair<std::string, std::string>> documents; // name, path
    std::ifstream names(list);
    for (std::string line; std::getline(names, line);) {
        const std::size_t tab = line.find('\t');
        documents.emplace_back(line.substr(tab + 1), line.substr(0, tab));
    }
    bool within = true;
    for (const auto& [name, path] : documents) {
        const Measured run = Least(program, path, said);
        const double beyond = std::max(0.0, run.cpuSeconds - plain.cpuSeconds);
        const double mib = static_cast<double>(fs::file_size(path)) / (1 << 20);
        const bool ok = beyond < kMostSecondsPerMiB * std::max(1.0, mib)
            && run.peakKiB < kMostKiB + kMostKiBPerKiB * static_cast<long>(mib * 1024);
        std::printf("%-50s %9.1f %9.1f %9.1f %9.2f  %s%s\n", name.c_str(), run.seconds * 1e3,
                    beyond * 1e3, run.peakKiB / 1024.0, mib, run.said.c_str(),
                    ok ? "" : "  (too costly)");
        within = within && ok;
    }
    if (!keep)
        fs::remove_all(dir);
    return within ? 0 : 1;
}
