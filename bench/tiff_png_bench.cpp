// The TIFF and PNG counts over a generated A4 page at 600 dpi (4960 x 7016) in
// the forms scanners write (Group 4 and LZW grey TIFF, 1-bit and 8-bit PNG),
// each read from a file in the page cache; and a 100-page Group 4 document,
// every page counted in turn.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>


#include "bench/tiff_png_pages.h"
#include "measure/formats/png/png_reader.h"
#include "measure/formats/tiff/tiff_reader.h"
#include "measure/io/byte_source.h"
#include "testing/temp_dir.h"

namespace {

using tavo::bench::ScanForm;

constexpr int kDocumentPages = 100;

class Scans {
public:
    static Scans& Get()
    {
        static Scans scans;
        return scans;
    }

    struct Scan {
        std::string path;
        std::int64_t black = 0; // a page's
        std::uint64_t bytes = 0;
    };

    const Scan& Of(ScanForm form, int pages = 1)
    {
        const auto key = std::pair{form, pages};
        if (auto found = scans_.find(key); found != scans_.end())
            return found->second;
        Scan scan;
        scan.path = folder_.Path(std::to_string(pages) + "-" + tavo::bench::ScanFormName(form));
        scan.black = tavo::bench::WriteScan(ink_, form, scan.path, pages);
        scan.bytes = std::filesystem::file_size(scan.path);
        return scans_.emplace(key, scan).first->second;
    }


private:
    Scans() : ink_(tavo::testing::HandwrittenPage(600)) {}

    tavo::testing::InkPage ink_;
    tavo::testing::TempDir folder_{"tavo-bench"}; // goes at exit, with the pages
    std::map<std::pair<ScanForm, int>, Scan> scans_;
};

// Opens the file, reads its layout and counts every page: what a sheet costs.
std::uint64_t CountAll(const std::string& path, bool tiff)
{
    const auto opened = tavo::FileSource::Open(path);
    const tavo::ByteSource& file = *opened;
    std::uint64_t black = 0;
    if (tiff) {
        for (const auto& page : tavo::tiff::ReadTiffLayout(file).pages)
            black += tavo::tiff::CountBlackInPage(file, page, {});
    } else {
        black = tavo::png::CountBlackInPng(file, tavo::png::ReadPngLayout(file), {});
    }
    return black;
}

void BM_CountScan(benchmark::State& state, ScanForm form, int pages)
{
    const Scans::Scan& scan = Scans::Get().Of(form, pages);
    const bool tiff = form == ScanForm::TiffG4 || form == ScanForm::TiffLzwGrey;
    for (auto _ : state) {
        const std::uint64_t black = CountAll(scan.path, tiff);
        if (black != static_cast<std::uint64_t>(scan.black) * static_cast<std::uint64_t>(pages))
            state.SkipWithError("wrong count");
        benchmark::DoNotOptimize(black);
    }
    const auto pixels = std::int64_t{tavo::testing::kA4Width600} * tavo::testing::kA4Height600 * pages;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * pixels);
    state.counters["MB"] = static_cast<double>(scan.bytes) / 1e6;
}

BENCHMARK_CAPTURE(BM_CountScan, tiff_g4, ScanForm::TiffG4, 1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CountScan, tiff_lzw_grey, ScanForm::TiffLzwGrey, 1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CountScan, png_1bit, ScanForm::Png1, 1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CountScan, png_8bit, ScanForm::Png8, 1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CountScan, tiff_g4_100_pages, ScanForm::TiffG4, kDocumentPages)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
