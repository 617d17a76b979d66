// hostile-inputs [--keep DIR]
// Files whose headers claim far more than their bytes hold (BMP, TIFF, PNG),
// and files whose few bytes really code far more than a scan holds (a TIFF
// page of 2^31 pixels, pages over one shared strip, PNGs of deflated zeros),
// each run through lisanza-report and the sheet viewer (sheet-viewer-demo,
// offscreen, its opening and first paint, and the tile at 1:1 where asked)
// from this program's own directory. Prints the wall time, the processor time
// (user and system) and the peak memory of every run, and the processor time
// beyond the same program's start-up on a 2 x 2 sheet (the least of three
// runs); exits 1 when that is 0.1 s or more (1 s for the files that decode
// until the work their bytes pay for runs out), or the peak 64 MiB or more.
// The processor time decides, since on a shared machine the wall time mostly
// says how busy it is. Run it with QT_QPA_PLATFORM=offscreen where there is
// no display.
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

#include "testing/png_test_files.h"
#include "testing/sheet_writer.h"
#include "testing/tiff_test_files.h"

namespace {

namespace fs = std::filesystem;
using tavo::testing::Bytes;
using tavo::testing::CodedSheet;
using tavo::testing::RawSheet;

// The entries of a bilevel or grey page of one strip at `strip`, `stripBytes`
// long: a fax page's 1 bit is black, a grey page's 0.
std::vector<tavo::testing::RawEntry> StripPage(std::uint32_t width, std::uint32_t height,
                                               std::uint16_t bits, std::uint16_t compression,
                                               std::uint32_t strip, std::uint32_t stripBytes)
{
    const std::uint16_t photometric = compression == 3 || compression == 4 ? 0 : 1;
    return {{256, 4, width},       {257, 4, height},      {258, 3, bits},
            {259, 3, compression}, {262, 3, photometric}, {273, 4, strip},
            {277, 3, 1},           {278, 4, height},      {279, 4, stripBytes}};
}

// The first `bytes` bytes of the zlib stream of n zero bytes: a stream that ends early.
std::string ZerosCut(std::size_t n, std::size_t bytes)
{
    return tavo::testing::ZlibCompress(std::string(n, '\0')).substr(0, bytes);
}

// A PNG of the header given and one IDAT chunk holding `data`.
std::string CutPng(std::uint32_t width, std::uint32_t height, int bits, int colourType,
                   bool interlaced, const std::string& data, const std::string& palette = {})
{
    using tavo::testing::PngChunk;
    std::string png = tavo::testing::kPngSignature
        + PngChunk("IHDR", tavo::testing::PngHeaderData(width, height, bits, colourType,
                                                        interlaced));
    if (!palette.empty())
        png += PngChunk("PLTE", palette);
    return png + PngChunk("IDAT", data) + PngChunk("IEND", "");
}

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
        // A child whose output cannot be thrown away does not run.
        if (std::freopen("/dev/null", "w", stdout) == nullptr ||
            std::freopen("/dev/null", "w", stderr) == nullptr)
            _exit(127);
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

    // TIFF: a strip of a few bytes under a page of 2^31 - 1 columns or rows,
    // fax codes for a page of 2^31 - 1 rows and for one of 2^21 x 1024, a
    // 16 MiB tile of deflated zeros cut short, 2^23 tiles over one offset, a
    // 16-bit colour map past the end, and 1000 directories of 2^31 - 1 rows.
    using tavo::testing::RawEntry;
    using tavo::testing::RawTiff;
    const auto onePage = [](std::vector<RawEntry> entries) {
        return std::vector<tavo::testing::RawIfd>{{8, std::move(entries)}};
    };
    const std::string tiffWide = file("tiff-wide.tif",
        RawTiff(8, onePage(StripPage(INT32_MAX, 1, 1, 1, 200, 16)),
                {{200, std::string(16, '\0')}}));
    const std::string tiffTall = file("tiff-tall.tif",
        RawTiff(8, onePage(StripPage(1, INT32_MAX, 1, 1, 200, 16)),
                {{200, std::string(16, '\0')}}));
    const std::string tiffTallFax = file("tiff-tall-fax.tif",
        RawTiff(8, onePage(StripPage(1, INT32_MAX, 1, 4, 200, 64)),
                {{200, std::string(64, '\xff')}}));
    const std::string tiffWideFax = file("tiff-wide-fax.tif",
        RawTiff(8, onePage(StripPage(1 << 21, 1024, 1, 4, 200, 100)),
                {{200, std::string(100, '\xff')}}));
    std::vector<RawEntry> tile = StripPage(4096, 4096, 8, 8, 0, 0);
    tile.resize(6); // no strips: 4096 x 4096 tiles
    tile.insert(tile.end(), {{322, 4, 4096}, {323, 4, 4096}, {324, 4, 300}, {325, 4, 50}});
    const std::string tiffTile = file("tiff-huge-tile.tif",
        RawTiff(8, onePage(tile), {{300, ZerosCut(1 << 24, 50)}}));
    std::vector<RawEntry> tiles = StripPage(1 << 17, (1 << 14) - 1, 1, 1, 0, 0);
    tiles.resize(6);
    tiles.insert(tiles.end(), {{322, 4, 16}, {323, 4, 16}, {324, 4, 300}, {325, 4, 50}});
    const std::string tiffTiles = file("tiff-many-tiles.tif",
        RawTiff(8, onePage(tiles), {{300, std::string(50, '\0')}}));
    std::vector<RawEntry> palette = StripPage(30000, 30000, 16, 1, 200, 16);
    palette[4].value = 3; // photometric: palette
    palette.push_back({320, 3, 220, 3 * 65536});
    const std::string tiffPalette = file("tiff-huge-palette.tif",
        RawTiff(8, onePage(palette), {{200, std::string(40, '\0')}}));
    std::vector<tavo::testing::RawIfd> directories;
    for (std::uint32_t n = 0; n < 1000; ++n)
        directories.push_back({200 + n * 114, StripPage(1, INT32_MAX, 1, 1, 150, 4),
                               n + 1 < 1000 ? 200 + (n + 1) * 114 : 0});
    const std::string tiffPages = file("tiff-1000-pages.tif",
        RawTiff(200, directories, {{150, std::string(4, '\0')}}));
    // PNG: 1-bit rows of 2^31 - 1 and of 2^25 columns, 2^31 - 1 rows plain and
    // interlaced, 8-bit palette rows of 2^22 columns, each over a deflate
    // stream of zeros cut after 200 bytes.
    const std::string cut = ZerosCut(1 << 20, 200);
    const std::string pngWide = file("png-wide.png", CutPng(INT32_MAX, 1, 1, 0, false, cut));
    const std::string pngRows = file("png-wide-rows.png", CutPng(1 << 25, 63, 1, 0, false, cut));
    const std::string pngTall = file("png-tall.png", CutPng(1, INT32_MAX, 1, 0, false, cut));
    const std::string pngTallAdam7 =
        file("png-tall-adam7.png", CutPng(1, INT32_MAX, 1, 0, true, cut));
    const std::string pngPalette = file(
        "png-palette.png", CutPng(1 << 22, 511, 8, 3, false, cut, std::string(768, '\0')));
    // Not a claim but data: one bit of fax codes a blank row of any width, so
    // 300 bytes hold a sound blank page of 2^20 x 2047 pixels.
    const std::string tiffBlankFax = file("tiff-blank-fax.tif",
        RawTiff(8, onePage(StripPage(1 << 20, 2047, 1, 4, 200, 300)),
                {{200, std::string(300, '\xff')}}));

    // Work bought with few bytes: 10,000 pages of 46,340 x 46,340 over one
    // strip of deflated zeros, and over one strip of white fax rows; one
    // column of 2^31 - 1 deflated grey rows; an RGBA16 PNG of 524,287 x 4,096
    // and a 1-bit one of 1 x 2^27 rows, both all zeros deflated.
    const auto sharedStrip = [](std::uint16_t bits, std::uint16_t compression,
                                const std::string& strip) {
        constexpr std::uint32_t kSide = 46340;
        constexpr std::uint32_t kPages = 10000;
        constexpr std::uint32_t kIfdBytes = 2 + 9 * 12 + 4;
        const auto first = static_cast<std::uint32_t>(16 + strip.size() + 1) / 2 * 2;
        std::vector<tavo::testing::RawIfd> ifds;
        for (std::uint32_t n = 0; n < kPages; ++n)
            ifds.push_back({first + n * kIfdBytes,
                            StripPage(kSide, kSide, bits, compression, 16,
                                      static_cast<std::uint32_t>(strip.size())),
                            n + 1 < kPages ? first + (n + 1) * kIfdBytes : 0});
        return RawTiff(first, ifds, {{16, strip}});
    };
    const std::string tiffSharedDeflate = file("tiff-10000-pages-deflate.tif",
        sharedStrip(8, 8, tavo::testing::ZerosDeflated(std::uint64_t{46340} * 46340)));
    const std::string tiffSharedFax = file("tiff-10000-pages-fax.tif",
        sharedStrip(1, 4, std::string((46340 + 7) / 8, '\xff')));
    const std::string tallDeflate = tavo::testing::ZerosDeflated(INT32_MAX);
    const std::string tiffTallDeflate = file("tiff-tall-deflate.tif",
        RawTiff(8, onePage(StripPage(1, INT32_MAX, 8, 8, 200,
                                     static_cast<std::uint32_t>(tallDeflate.size()))),
                {{200, tallDeflate}}));
    const std::string pngRgba16 = file("png-rgba16-wide.png",
        CutPng(524287, 4096, 16, 6, false,
               tavo::testing::ZerosDeflated(std::uint64_t{4096} * (1 + 524287 * 8))));
    const std::string pngTallBits = file("png-tall-1bit.png",
        CutPng(1, 1u << 27, 1, 0, false, tavo::testing::ZerosDeflated(std::uint64_t{2} << 27)));

    const std::string report = (bin / "lisanza-report").string();
    const std::string viewer = (bin / "sheet-viewer-demo").string();
    struct Run {
        const char* what;
        std::vector<std::string> command;
        double mostSeconds = kMostSeconds; // of processor time beyond the start-up
    };
    const auto view = [&viewer](const std::string& path, bool actualSize = false) {
        std::vector<std::string> command = {viewer, path, "--time", "--open-only"};
        if (actualSize)
            command.insert(command.end(), {"--zoom", "1:1"});
        return command;
    };
    const std::vector<Run> runs = {
        {"report: run-length 2^31-1 x 1, 66 bytes", {report, wide}},
        {"report: 2^31-1 x 0, 62 bytes", {report, empty}},
        {"report: metafile frame 2^31-1 x 0, 100 bytes", {report, frame}},
        {"report: 1 x 2^31-1, 66 bytes", {report, tall}},
        {"report: missing, then 1 x 2^31-1 over 4 GiB", {report, missing, sparse}},
        {"report: the wide one four times", {report, wide, wide, wide, wide}},
        {"viewer: run-length 2^31-1 x 1, fitted", view(wide)},
        {"viewer: run-length 2^31-1 x 1, at 1:1", view(wide, true)},
        {"viewer: run-length 2^28 x 1, at 1:1", view(wide28, true)},
        {"viewer: 1 x 2^31-1, at 1:1", view(tall, true)},
        {"report: tiff 2^31-1 x 1, 216 bytes", {report, tiffWide}},
        {"report: tiff 1 x 2^31-1, 216 bytes", {report, tiffTall}},
        {"report: tiff fax 1 x 2^31-1, 264 bytes", {report, tiffTallFax}},
        {"report: tiff fax 2^21 x 1024, 300 bytes", {report, tiffWideFax}},
        {"report: tiff tile 4096 x 4096, 350 bytes", {report, tiffTile}},
        {"report: tiff 2^23 tiles, 350 bytes", {report, tiffTiles}},
        {"report: tiff 16-bit palette, 240 bytes", {report, tiffPalette}},
        {"report: tiff 1000 pages of 1 x 2^31-1", {report, tiffPages}},
        {"report: png 2^31-1 x 1, 257 bytes", {report, pngWide}},
        {"report: png 2^25 x 63, 257 bytes", {report, pngRows}},
        {"report: png 1 x 2^31-1, 257 bytes", {report, pngTall}},
        {"report: png 1 x 2^31-1 interlaced", {report, pngTallAdam7}},
        {"report: png palette 2^22 x 511", {report, pngPalette}},
        {"viewer: tiff 1 x 2^31-1, at 1:1", view(tiffTall, true)},
        {"viewer: tiff fax 1 x 2^31-1", view(tiffTallFax)},
        {"viewer: tiff fax 2^21 x 1024", view(tiffWideFax)},
        {"viewer: tiff tile 4096 x 4096", view(tiffTile)},
        {"viewer: tiff 1000 pages, the first", view(tiffPages)},
        {"viewer: png 2^25 x 63", view(pngRows)},
        {"viewer: png 1 x 2^31-1 interlaced", view(pngTallAdam7)},
        {"viewer: png palette 2^22 x 511", view(pngPalette)},
        {"report: tiff blank fax 2^20 x 2047, 500 bytes", {report, tiffBlankFax}},
        {"viewer: tiff blank fax 2^20 x 2047", view(tiffBlankFax)},
        {"report: tiff 10000 pages, one deflate strip", {report, tiffSharedDeflate}, 1},
        {"report: tiff 10000 pages, one fax strip", {report, tiffSharedFax}, 1},
        {"report: tiff deflate 1 x 2^31-1, 2 MB", {report, tiffTallDeflate}, 1},
        {"report: png rgba16 524287 x 4096, 16.7 MB", {report, pngRgba16}, 1},
        {"report: png 1-bit 1 x 2^27, 261 KB", {report, pngTallBits}, 1},
        {"viewer: tiff 10000 pages, one deflate strip", view(tiffSharedDeflate), 1},
        {"viewer: tiff deflate 1 x 2^31-1, 2 MB", view(tiffTallDeflate), 1},
        {"viewer: png rgba16 524287 x 4096, 16.7 MB", view(pngRgba16), 1},
        {"viewer: png 1-bit 1 x 2^27, 261 KB", view(pngTallBits), 1},
    };
    // Start-up alone: the least of three runs on a small sheet.
    const auto startUp = [&](const std::vector<std::string>& command) {
        double least = 1e9;
        for (int i = 0; i < 3; ++i)
            least = std::min(least, RunMeasured(command).cpuSeconds);
        return least;
    };
    const double reportStart = startUp({report, small});
    const double viewerStart = startUp(view(small));
    std::printf("processor time of the start-up on a 2 x 2 sheet: lisanza-report %.3f s, "
                "viewer %.3f s\n", reportStart, viewerStart);

    bool within = true;
    std::printf("%-46s %4s %7s %7s %9s %9s\n", "input", "exit", "wall s", "cpu s", "beyond s",
                "peak MiB");
    for (const Run& run : runs) {
        const Measured m = RunMeasured(run.command);
        const double startUpTime = run.command[0] == viewer ? viewerStart : reportStart;
        const double beyond = m.cpuSeconds - startUpTime;
        const bool ok = beyond < run.mostSeconds && m.peakKiB < kMostKiB;
        within = within && ok;
        std::printf("%-46s %4d %7.3f %7.3f %9.3f %9.1f%s\n", run.what, m.status, m.seconds,
                    m.cpuSeconds, beyond, m.peakKiB / 1024.0, ok ? "" : "  over");
    }
    if (!keep)
        fs::remove_all(dir);
    return within ? 0 : 1;
}
