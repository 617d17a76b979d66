// The luma kernels over one A4 page at 600 dpi (4960 x 7016) in memory, row by
// row as a reader hands rows on: the exact 256-bin histogram and the ink count
// under a fixed threshold, for 8-bit grey and 24-bit colour (BMP's blue,
// green, red rows), with AVX2 and without. Each page comes as the generator
// draws it (blank paper of one value, where runs are counted at once) and with
// scanner noise on the paper (no run to skip: the histogram's worst case).
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "measure/pixels/ink_counter.h"
#include "measure/pixels/luma_form.h"
#include "measure/pixels/luma_histogram.h"
#include "measure/pixels/otsu_threshold.h"
#include "measure/pixels/wide_vectors.h"
#include "testing/handwritten_page.h"
#include "testing/sheet_writer.h"

namespace {

using namespace tavo::pixels;
using tavo::testing::kA4Height600;
using tavo::testing::kA4Width600;
using tavo::testing::PlaceHash;

enum class Page { Grey, GreyNoisy, Colour, ColourNoisy };

// One page laid out as a kernel reads it: row y begins at bytes + y * stride. The stride may
// exceed the pixels' own bytes where a file pads its rows.
struct Rows {
    std::vector<std::uint8_t> bytes;
    std::size_t stride = 0;
    int pixelBytes = 1;
};

// Paper 232-255, a level a channel.
std::uint8_t Noisy(std::uint8_t level, std::uint32_t x, std::uint32_t y, std::uint32_t channel)
{
    // The remainder is 0 to 23, so blank paper lands on 232 to 255, still far above the ink
    // count's threshold of 128. Levels below 255 pass unchanged, which keeps the ink and its edges
    // as drawn.
    return level == 255 ? static_cast<std::uint8_t>(255 - PlaceHash(x, y, channel) % 24) : level;
}

Rows MakeRows(Page page)
{
    // Drawn on the first call and shared by all four forms, so they differ only in layout and
    // noise, never in the writing.
    static const tavo::testing::InkPage ink = tavo::testing::HandwrittenPage(600);
    Rows rows;
    const auto width = static_cast<std::uint32_t>(kA4Width600);
    const auto height = static_cast<std::uint32_t>(kA4Height600);
    switch (page) {
    // The ink levels already are one byte a pixel without padding, so they serve as grey rows
    // directly.
    case Page::Grey:
        rows.bytes = ink.ink;
        rows.stride = width;
        break;
    case Page::GreyNoisy:
        rows.bytes = ink.ink;
        rows.stride = width;
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                rows.bytes[y * width + x] = Noisy(rows.bytes[y * width + x], x, y, 0);
        break;
    case Page::Colour: {
        // The 24-bit BMP file's rows, as stored.
        const tavo::testing::PageFile file =
            tavo::testing::WritePage(ink, tavo::testing::PageForm::Rgb24);
        // The BMP header holds the offset of the pixel data. Dropping all that comes before it
        // puts the first stored row at byte 0, where the row loops expect it.
        const std::size_t offset = tavo::testing::GetLe32(file.bytes, tavo::testing::field::kDataOffset);
        rows.bytes.assign(file.bytes.begin() + static_cast<std::ptrdiff_t>(offset), file.bytes.end());
        // BMP rows are padded to a multiple of 4 bytes. At 4960 pixels the row is 14880 bytes,
        // already a multiple, so the rounding adds nothing here; a width of 4961 would go from
        // 14883 to 14884.
        rows.stride = (std::size_t{width} * 3 + 3) / 4 * 4;
        rows.pixelBytes = 3;
        break;
    }
    case Page::ColourNoisy:
        rows.stride = std::size_t{width} * 3;
        rows.pixelBytes = 3;
        rows.bytes.resize(rows.stride * height);
        // Each channel takes its own noise from the same ink level, so a paper pixel is seldom a
        // plain grey and neighbours seldom repeat.
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                for (std::uint32_t c = 0; c < 3; ++c)
                    rows.bytes[y * rows.stride + 3 * x + c] = Noisy(ink.at(int(x), int(y)), x, y, c);
        break;
    }
    return rows;
}

// Keeps each page after its first use, since the library may call a benchmark function several
// times while it settles the iteration count. References into a std::map stay valid when later
// pages are added.
const Rows& RowsOf(Page page)
{
    static std::map<Page, Rows> made;
    auto found = made.find(page);
    if (found == made.end())
        found = made.emplace(page, MakeRows(page)).first;
    return found->second;
}

LumaForm FormOf(const Rows& rows)
{
    return rows.pixelBytes == 1 ? LumaForm::Grey(8) : LumaForm::Bgr(3);
}

// Called after the timed loop, when iterations() is the full count. The products are 64-bit
// because a page has 34,799,360 pixels: 62 iterations would already overflow a signed 32-bit
// count.
void Report(benchmark::State& state, const Rows& rows)
{
    const auto pixels = std::int64_t{kA4Width600} * kA4Height600;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * pixels);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations())
                            * static_cast<std::int64_t>(rows.bytes.size()));
}

// The page is fetched before the loop, so making it is not timed.
void BM_Histogram(benchmark::State& state, Page page, bool wide)
{
    const Rows& rows = RowsOf(page);
    const LumaForm form = FormOf(rows);
    // This switch outlives the function, so it is set for each run and put back to true after the
    // loop; otherwise a run without AVX2 would carry over into BM_Otsu, which doesn't set it.
    AllowWideVectors(wide);
    for (auto _ : state) {
        // A fresh counter for each iteration, or the bins would add up over several pages. Its
        // setup is therefore part of the time.
        HistogramCounter counter(form);
        for (std::size_t y = 0; y < static_cast<std::size_t>(kA4Height600); ++y)
            counter.AddRow(rows.bytes.data() + y * rows.stride, kA4Width600);
        const LumaHistogram histogram = counter.Histogram();
        benchmark::DoNotOptimize(histogram.bins.data());
    }
    AllowWideVectors(true);
    Report(state, rows);
}

void BM_InkCount(benchmark::State& state, Page page, bool wide)
{
    const Rows& rows = RowsOf(page);
    // Built once outside the loop, unlike the histogram's counter: Count returns each row's ink
    // and the sum is kept here, so nothing needs clearing between iterations.
    const InkCounter counter(FormOf(rows), 128);
    AllowWideVectors(wide);
    for (auto _ : state) {
        std::uint64_t ink = 0;
        for (std::size_t y = 0; y < static_cast<std::size_t>(kA4Height600); ++y)
            ink += counter.Count(rows.bytes.data() + y * rows.stride, kA4Width600);
        benchmark::DoNotOptimize(ink);
    }
    AllowWideVectors(true);
    Report(state, rows);
}

// The floor: the page's bytes touched once, 16 at a time.
void BM_ReadOnly(benchmark::State& state, Page page)
{
    const Rows& rows = RowsOf(page);
    for (auto _ : state) {
        std::uint64_t sum = 0;
        const std::uint8_t* at = rows.bytes.data();
        // The bound keeps both 8-byte loads inside the buffer and leaves out a tail shorter than
        // 16 bytes. The grey page divides evenly, into 2,174,960 steps.
        for (std::size_t i = 0; i + 16 <= rows.bytes.size(); i += 16) {
            std::uint64_t a, b;
            // memcpy reads eight bytes at any alignment without breaking aliasing rules. Folding
            // both words into the sum makes every load count towards the result, so none can be
            // dropped.
            std::memcpy(&a, at + i, 8);
            std::memcpy(&b, at + i + 8, 8);
            sum ^= a ^ b;
        }
        benchmark::DoNotOptimize(sum);
    }
    Report(state, rows);
}

// Times the threshold search alone: the histogram is filled once before the loop, and the search
// works from its bins without touching the pixels.
void BM_Otsu(benchmark::State& state)
{
    const Rows& rows = RowsOf(Page::GreyNoisy);
    HistogramCounter counter(FormOf(rows));
    for (std::size_t y = 0; y < static_cast<std::size_t>(kA4Height600); ++y)
        counter.AddRow(rows.bytes.data() + y * rows.stride, kA4Width600);
    const LumaHistogram histogram = counter.Histogram();
    for (auto _ : state)
        benchmark::DoNotOptimize(OtsuThreshold(histogram));
}

// Registers five benchmarks for a page: histogram and ink count, each with wide vectors and
// without, and the plain read once. TAVO_LUMA_BENCH(grey8, Grey) gives BM_Histogram/grey8_avx2
// over Page::Grey, for example. The last line has no semicolon, as the use supplies it.
#define TAVO_LUMA_BENCH(kind, page)                                                          \
    BENCHMARK_CAPTURE(BM_Histogram, kind##_avx2, Page::page, true)                           \
        ->Unit(benchmark::kMillisecond);                                                     \
    BENCHMARK_CAPTURE(BM_Histogram, kind##_sse2, Page::page, false)                          \
        ->Unit(benchmark::kMillisecond);                                                     \
    BENCHMARK_CAPTURE(BM_InkCount, kind##_avx2, Page::page, true)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(BM_InkCount, kind##_sse2, Page::page, false)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(BM_ReadOnly, kind, Page::page)->Unit(benchmark::kMillisecond)

TAVO_LUMA_BENCH(grey8, Grey);
TAVO_LUMA_BENCH(grey8_noisy, GreyNoisy);
TAVO_LUMA_BENCH(bgr24, Colour);
TAVO_LUMA_BENCH(bgr24_noisy, ColourNoisy);
BENCHMARK(BM_Otsu)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
