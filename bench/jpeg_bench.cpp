// The JPEG reader over the generated A4 page at 600 dpi (4960 x 7016), written
// by libjpeg-turbo at quality 90 (colour 4:2:0, grey, progressive colour) and
// read from a file in the page cache: the pure-black count of the RGB
// decoding, and the grey decoding's rows (a later threshold's input) counted
// as luma 0.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "bench/jpeg_page.h"
#include "measure/formats/jpeg/jpeg_reader.h"
#include "measure/io/byte_source.h"
#include "testing/temp_dir.h"

namespace {

using tavo::bench::JpegPageForm;

// Keeps one ink page and the files encoded from it for the whole process. A form is encoded when
// first asked for, and benchmarks over the same form share its file.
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
    };

    // The reference stays good while other forms are added, since a std::map does not move its
    // elements.
    const Page& Of(JpegPageForm form)
    {
        if (auto found = pages_.find(form); found != pages_.end())
            return found->second;
        Page page;
        page.path = folder_.Path(tavo::bench::JpegPageFormName(form));
        // The stream is a temporary, closed at the end of this statement, so the size read next is
        // that of the complete file.
        std::ofstream(page.path, std::ios::binary) << tavo::bench::JpegPageBytes(ink_, form);
        page.bytes = std::filesystem::file_size(page.path);
        return pages_.emplace(form, page).first->second;
    }

private:
    Pages() : ink_(tavo::testing::HandwrittenPage(600)) {}

    tavo::testing::InkPage ink_;
    tavo::testing::TempDir folder_{"tavo-bench"};
    std::map<JpegPageForm, Page> pages_;
};

// The page is fetched before the loop, so encoding it is not timed. Opening the file, reading its
// layout and decoding are repeated in every iteration and do count.
void BM_Jpeg(benchmark::State& state, JpegPageForm form, tavo::jpeg::JpegOutput output)
{
    const Pages::Page& page = Pages::Get().Of(form);
    std::uint64_t first = 0;
    for (auto _ : state) {
        const auto opened = tavo::FileSource::Open(page.path);
        const tavo::ByteSource& file = *opened;
        const tavo::jpeg::JpegLayout layout = tavo::jpeg::ReadJpegLayout(file);
        std::uint64_t counted = 0;
        // For RGB the reader does the counting itself; otherwise it hands over packed rows, and
        // the callback adds up their black pixels.
        if (output == tavo::jpeg::JpegOutput::Rgb) {
            counted = tavo::jpeg::CountBlackInJpeg(file, layout, {});
        } else {
            const auto width = static_cast<std::uint32_t>(layout.width);
            tavo::jpeg::ReadJpegRows(file, layout, output, {},
                                     [&](std::int32_t, const tavo::PackedForm& packed,
                                         const std::uint8_t* row, std::uint32_t) {
                                         counted += packed.CountBlack(row, width);
                                     });
        }
        // The first count becomes the one that later iterations must match. Zero can stand for not
        // yet set because a count of zero is itself an error below.
        if (first == 0)
            first = counted;
        if (counted == 0 || counted != first)
            state.SkipWithError("no pixels counted, or another count than before");
        benchmark::DoNotOptimize(counted);
    }
    // Items are pixels, 4960 * 7016 = 34,799,360 an iteration. The product is taken in 64 bits, as
    // 62 iterations already pass 2^31.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations())
                            * std::int64_t{tavo::testing::kA4Width600}
                            * tavo::testing::kA4Height600);
    state.counters["MB"] = static_cast<double>(page.bytes) / 1e6;
    state.counters["counted"] = static_cast<double>(first);
}

using Output = tavo::jpeg::JpegOutput;
// Wall time, not the main thread's processor time, sets the number of iterations and the pixel
// rate, so waiting and work on other threads are included.
BENCHMARK_CAPTURE(BM_Jpeg, colour_rgb, JpegPageForm::Colour, Output::Rgb)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Jpeg, colour_grey, JpegPageForm::Colour, Output::Grey)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Jpeg, grey_grey, JpegPageForm::Grey, Output::Grey)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
// The same grey file as above, decoded to RGB, so the two differ only in the output asked for and
// the way its pixels are counted.
BENCHMARK_CAPTURE(BM_Jpeg, grey_rgb, JpegPageForm::Grey, Output::Rgb)
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Jpeg, progressive_rgb, JpegPageForm::ColourProgressive, Output::Rgb)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
