// The sheet count over generated A4 pages at 600 dpi (4960 x 7016) in the forms
// scanners write, each read from a file in the page cache: pixels per second
// and file bytes per second, beside reading the same file and nothing more.
#include <benchmark/benchmark.h>

#include <map>

#include <fcntl.h>
#include <unistd.h>

#include "measure/sheet.h"
#include "testing/handwritten_page.h"
#include "testing/sheet_writer.h"
#include "testing/temp_dir.h"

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

    struct Page {
        std::string path;
        std::uint64_t bytes = 0;
        std::int64_t black = 0;
    };

    const Page& Of(PageForm form)
    {
        auto found = pages_.find(form);
        if (found != pages_.end())
            return found->second;
        const tavo::testing::PageFile file = tavo::testing::WritePage(ink_, form);
        Page page{folder_.Path(std::string(tavo::testing::PageFormName(form)) + ".bmp"),
                  file.bytes.size(), file.black};
        tavo::testing::WriteFile(page.path, file.bytes);
        return pages_.emplace(form, page).first->second;
    }


private:
    Pages() : ink_(tavo::testing::HandwrittenPage(600)) {}

    tavo::testing::InkPage ink_;
    tavo::testing::TempDir folder_{"tavo-bench"}; // goes at exit, with the pages
    std::map<PageForm, Page> pages_;
};

void Report(benchmark::State& state, const Pages::Page& page)
{
    const auto pixels = static_cast<std::int64_t>(tavo::testing::kA4Width600) * tavo::testing::kA4Height600;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * pixels);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(page.bytes));
    state.counters["black%"] = 100.0 * static_cast<double>(page.black) / static_cast<double>(pixels);
    state.counters["MB"] = static_cast<double>(page.bytes) / 1e6;
}

// Load and count, the column step included (an empty one here).
void BM_CountSheet(benchmark::State& state, PageForm form)
{
    const Pages::Page& page = Pages::Get().Of(form);
    for (auto _ : state) {
        tavo::SheetPicture picture;
        tavo::LoadSheet(picture, page.path);
        std::int64_t steps = 0;
        const std::int32_t black = tavo::CountWrittenPixels(picture, [&steps] { ++steps; });
        if (black != page.black || steps != picture.Width())
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(black);
    }
    Report(state, page);
}

// The floor: read() of the same file through one 128 KiB buffer.
void BM_ReadFileOnly(benchmark::State& state, PageForm form)
{
    const Pages::Page& page = Pages::Get().Of(form);
    std::vector<char> buffer(128 * 1024);
    for (auto _ : state) {
        const int fd = ::open(page.path.c_str(), O_RDONLY);
        std::uint64_t total = 0;
        for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
            total += static_cast<std::uint64_t>(n);
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
    Report(state, page);
}

BENCHMARK_CAPTURE(BM_CountSheet, 1bit, PageForm::Mono1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CountSheet, 8bit, PageForm::Gray8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CountSheet, 24bit, PageForm::Rgb24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CountSheet, RLE8, PageForm::Rle8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CountSheet, RLE8_padded, PageForm::Rle8Padded)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadFileOnly, 1bit, PageForm::Mono1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadFileOnly, 8bit, PageForm::Gray8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadFileOnly, 24bit, PageForm::Rgb24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ReadFileOnly, RLE8, PageForm::Rle8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
