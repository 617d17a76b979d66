// The picture dialog's preview of a generated A4 page at 600 dpi (4960 x 7016)
// in the forms scanners write (BMP, TIFF and PNG), read from a file in the page cache: the load as
// the calculation does it and the reduced picture, as the dialog shows it when
// a file is highlighted. "peakMB" is how far the process's peak memory rose
// above its size before the preview; "shownMB" the reduced picture's share.
#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include "bench/tiff_png_pages.h"
#include "measure/sheet_rows.h"
#include "testing/handwritten_page.h"
#include "testing/sheet_writer.h"
#include "testing/temp_dir.h"
#include "viewer/picture_overview.h"

namespace {

using tavo::testing::PageForm;

// The pages, written once to a temporary folder that goes at exit.
class Pages {
public:
    static Pages& Get()
    {
        static Pages pages;
        return pages;
    }

    const std::string& Of(PageForm form)
    {
        auto found = paths_.find(form);
        if (found != paths_.end())
            return found->second;
        const std::string path =
            folder_.Path(std::string(tavo::testing::PageFormName(form)) + ".bmp");
        tavo::testing::WriteFile(path, tavo::testing::WritePage(ink_, form).bytes);
        return paths_.emplace(form, path).first->second;
    }

    const std::string& Of(tavo::bench::ScanForm form)
    {
        auto found = scans_.find(form);
        if (found != scans_.end())
            return found->second;
        const std::string path = folder_.Path(tavo::bench::ScanFormName(form));
        tavo::bench::WriteScan(ink_, form, path);
        return scans_.emplace(form, path).first->second;
    }


private:
    Pages() : ink_(tavo::testing::HandwrittenPage(600)) {}

    tavo::testing::InkPage ink_;
    tavo::testing::TempDir folder_{"tavo-bench"}; // goes at exit, with the pages
    std::map<PageForm, std::string> paths_;
    std::map<tavo::bench::ScanForm, std::string> scans_;
};

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 where there is none.
double StatusMegabytes(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0)
            return std::stod(line.substr(name.size() + 1)) / 1024;
    return 0;
}

// Lets the peak memory start again from the present size (Linux).
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

template <typename Form>
void BM_PreviewSheet(benchmark::State& state, Form form)
{
    const std::string& path = Pages::Get().Of(form);
    double peak = 0;
    double shown = 0;
    for (auto _ : state) {
        const double before = StatusMegabytes("VmRSS");
        ResetPeakMemory();
        const tavo::viewer::PicturePreviewData preview = tavo::viewer::LoadPicturePreview(path);
        if (preview.picture.isNull()
            || preview.sheetSize != QSize(tavo::testing::kA4Width600, tavo::testing::kA4Height600))
            state.SkipWithError("no preview");
        peak = std::max(peak, StatusMegabytes("VmHWM") - before);
        shown = static_cast<double>(preview.picture.sizeInBytes()) / (1024 * 1024);
        benchmark::DoNotOptimize(preview.picture.constBits());
    }
    const auto pixels =
        static_cast<std::int64_t>(tavo::testing::kA4Width600) * tavo::testing::kA4Height600;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * pixels);
    state.counters["peakMB"] = peak;
    state.counters["shownMB"] = shown;
}

// The floor: the load and the row visitor the preview reads, and nothing more.
template <typename Form>
void BM_VisitRowsOnly(benchmark::State& state, Form form)
{
    const std::string& path = Pages::Get().Of(form);
    for (auto _ : state) {
        tavo::SheetPicture picture;
        tavo::LoadSheet(picture, path);
        std::uint32_t seen = 0;
        tavo::VisitSheetRows(picture,
            [&seen](std::int32_t, std::span<const std::uint32_t> colours) { seen ^= colours[0]; });
        benchmark::DoNotOptimize(seen);
    }
}

BENCHMARK_CAPTURE(BM_PreviewSheet, 1bit, PageForm::Mono1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PreviewSheet, 8bit, PageForm::Gray8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PreviewSheet, 24bit, PageForm::Rgb24)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PreviewSheet, RLE8, PageForm::Rle8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PreviewSheet, TIFF_G4, tavo::bench::ScanForm::TiffG4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PreviewSheet, TIFF_LZW_grey, tavo::bench::ScanForm::TiffLzwGrey)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PreviewSheet, PNG_1bit, tavo::bench::ScanForm::Png1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_PreviewSheet, PNG_8bit, tavo::bench::ScanForm::Png8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_VisitRowsOnly, 24bit, PageForm::Rgb24)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_VisitRowsOnly, RLE8, PageForm::Rle8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_VisitRowsOnly, TIFF_G4, tavo::bench::ScanForm::TiffG4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_VisitRowsOnly, PNG_8bit, tavo::bench::ScanForm::Png8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();

