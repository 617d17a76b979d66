// The chart of a run: its geometry, and the geometry drawn into a picture as
// the window paints it (the chart's pixels once, and twice as fine, as on a
// high-density screen and in the PNG), for runs of 300 to 10,000 sheets; the
// SVG and the PNG as exported; and finding the sheet under the pointer.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "chart/chart_file.h"
#include "chart/chart_geometry.h"
#include "chart/chart_painter.h"
#include "chart/chart_svg.h"
#include "testing/chart_runs.h"

namespace {

using namespace tavo::chart;

const QSizeF kWindow(960, 480); // about the window's chart

const ChartRun& Run(std::int64_t count)
{
    static std::map<std::int64_t, ChartRun> runs;
    auto found = runs.find(count);
    if (found == runs.end()) {
        const auto sheets = static_cast<std::int32_t>(count);
        found = runs.emplace(count, testing::ArchiveRun(sheets, sheets / 3, sheets * 2 / 3)).first;
    }
    return found->second;
}

void LayOut(benchmark::State& state)
{
    const ChartRun& run = Run(state.range(0));
    ChartView view;
    view.sorted = state.range(1) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(LayOutChart(run, view, kWindow));
}
BENCHMARK(LayOut)->ArgsProduct({{300, 10000}, {0, 1}})->ArgNames({"sheets", "sorted"})
    ->Unit(benchmark::kMillisecond);

// What a repaint after a zoom, a pan or a resize costs: the geometry laid out
// anew and drawn.
void LayOutAndPaint(benchmark::State& state)
{
    const ChartRun& run = Run(state.range(0));
    const double scale = static_cast<double>(state.range(1));
    QImage image((kWindow * scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    for (auto _ : state) {
        const ChartGeometry geometry = LayOutChart(run, ChartView{}, kWindow);
        QPainter painter(&image);
        PaintChart(painter, geometry, ChartHighlight{geometry.bars.front().sheet, {}});
    }
}
BENCHMARK(LayOutAndPaint)->ArgsProduct({{1, 300, 10000}, {1, 2}})->ArgNames({"sheets", "scale"})
    ->Unit(benchmark::kMillisecond);

void Distribution(benchmark::State& state)
{
    const ChartRun& run = Run(state.range(0));
    ChartView view;
    view.mode = ChartMode::Distribution;
    QImage image(kWindow.toSize(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        PaintChart(painter, LayOutChart(run, view, kWindow));
    }
}
BENCHMARK(Distribution)->Arg(10000)->ArgName("sheets")->Unit(benchmark::kMillisecond);

// The file "Esporta grafico" writes: the SVG document, or the PNG picture
// twice as fine as the chart.
void Export(benchmark::State& state)
{
    const ChartRun& run = Run(state.range(0));
    const auto format = state.range(1) == 0 ? ChartFormat::Svg : ChartFormat::Png;
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = ChartFileBytes(run, ChartMode::Sheets, false, format).size();
    state.counters["kB"] = static_cast<double>(bytes) / 1000;
}
BENCHMARK(Export)->Args({300, 0})->Args({10000, 0})->Args({10000, 1})
    ->ArgNames({"sheets", "png"})->Unit(benchmark::kMillisecond);

// The pointer moving over 10,000 sheets: the sheet under it, pixel by pixel.
void PointAt(benchmark::State& state)
{
    const ChartGeometry geometry = LayOutChart(Run(state.range(0)), ChartView{}, kWindow);
    double x = geometry.plot.left();
    for (auto _ : state) {
        benchmark::DoNotOptimize(SheetAt(geometry, {x, geometry.plot.center().y()}, 1));
        x = x + 1 > geometry.plot.right() ? geometry.plot.left() : x + 1;
    }
}
BENCHMARK(PointAt)->Arg(10000)->ArgName("sheets");

} // namespace

int main(int argc, char** argv)
{
    // The texts need fonts, which need a QGuiApplication; no display is needed.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
