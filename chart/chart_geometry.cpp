/*
 * Turns a run and a view into placed lines, labels, bars and bins, without drawing any of them.
 * LayOutChart takes the margins off the size to get the plot, then hands the geometry to the
 * layout for the view's mode, which appends to it. Both layouts settle the value scale before they
 * place a bar, since heights are shares of its top. The sheets' layout must also fix first, span
 * and slotWidth before numbers and documents are placed, because these read them back from the
 * geometry. Y grows downwards, so a higher value has a smaller y.
 */
#include "chart/chart_geometry.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_colours.h"
#include "chart/chart_scale.h"
#include "chart/chart_texts.h"
#include "measure/text/number_text.h"

namespace tavo::chart {

namespace {

// The margins around the plot, for the value texts on the left, the title and
// legend above, and below the sheets' numbers, the documents and the title.
constexpr double kLeftMargin = 60;
constexpr double kRightMargin = 18;
constexpr double kTopMargin = 30;
// Room for the rows under the axis: numbers at 16, lines at 22, names at 35 and the title's
// baseline at 58 - 6 = 52. Moving one row means checking the others.
constexpr double kBottomMargin = 58;
constexpr double kTickLength = 4;
constexpr double kTopTextBaseline = 16;
constexpr double kTickTextBelow = 16;     // baseline of the numbers, under the axis
constexpr double kDocumentLineBelow = 22; // the documents' lines
constexpr double kDocumentNameBelow = 35;
constexpr double kBottomTitleAbove = 6;   // from the picture's foot
constexpr int kValueTicks = 5;
// Bars keep a gap between them while they are this wide; below, they touch.
constexpr double kSlotWithGap = 4;
constexpr double kWidestBar = 64;
constexpr double kWidestMark = 10;
constexpr double kNarrowestMark = 7;
// The distribution's bars, about the square root of the sheets, at most this many.
constexpr int kMostBins = 50;

// Should low exceed high, low wins, where std::clamp would be undefined.
double Clamp(double value, double low, double high)
{
    return std::max(low, std::min(value, high));
}

// The vertical axis from 0 to scale.top, with its ticks, grid and texts.
void LayOutValueAxis(ChartGeometry& geometry, const ValueScale& scale, bool wholeNumbers)
{
    const QRectF& plot = geometry.plot;
    // Rounded rather than cut off, so that a quotient of 4.9999 still gives 5 steps and the
    // topmost tick is kept.
    const auto steps = static_cast<int>(std::lround(static_cast<double>(scale.top / scale.step)));
    for (int i = 0; i <= steps; ++i) {
        const Extended value = scale.step * i;
        const double y = plot.bottom() - static_cast<double>(value / scale.top) * plot.height();
        // No grid line at 0, where the horizontal axis itself runs.
        if (i > 0)
            geometry.grid.push_back({{plot.left(), y}, {plot.right(), y}});
        geometry.axes.push_back({{plot.left() - kTickLength, y}, {plot.left(), y}});
        const std::string text = wholeNumbers ? IntToStr(static_cast<std::int32_t>(value))
                                              : FloatToStr(value);
        geometry.labels.push_back({{plot.left() - kTickLength - 3, y + 4}, TextAnchor::End, text});
    }
    geometry.axes.push_back({plot.topLeft(), plot.bottomLeft()});
    geometry.axes.push_back({plot.bottomLeft(), plot.bottomRight()});
}

void AddTitles(ChartGeometry& geometry, const std::string& valueTitle,
               const std::string& bottomTitle)
{
    geometry.labels.push_back({{6, kTopTextBaseline}, TextAnchor::Start, valueTitle});
    geometry.labels.push_back({{geometry.plot.center().x(),
                                geometry.size.height() - kBottomTitleAbove},
                               TextAnchor::Middle, bottomTitle});
}

// The pooled figure's text at the top right, after a short line in its colour.
void AddLegend(ChartGeometry& geometry, Extended pooled)
{
    const double right = geometry.plot.right();
    // The line is 28 pixels long and 4 above the baseline, about the middle of the letters; the
    // text ends 6 pixels to its left.
    geometry.legendLine = ChartLine{{right - 28, kTopTextBaseline - 4},
                                    {right, kTopTextBaseline - 4}};
    geometry.labels.push_back({{right - 34, kTopTextBaseline}, TextAnchor::End,
                               PooledText(pooled)});
}

void AddNothingToShow(ChartGeometry& geometry, const std::string& text)
{
    geometry.labels.push_back({geometry.plot.center(), TextAnchor::Middle, text});
}

// Where a new document starts: a page of a document of several pages whose
// file differs from the sheet before, or whose page does not follow it.
bool StartsDocument(const std::vector<ChartSheet>& sheets, std::size_t index)
{
    const SheetRef& sheet = sheets[index].sheet;
    if (index == 0)
        return true;
    const SheetRef& before = sheets[index - 1].sheet;
    // Pages need only rise, not be consecutive: page 5 after page 2 of the same file stays in its
    // document, while page 2 after page 2 or 5 starts another. A file listed twice in a row thus
    // gives two runs.
    return before.pages <= 1 || before.path != sheet.path || before.page >= sheet.page;
}

// The documents' runs of pages, as pairs of first and last index.
std::vector<std::pair<std::int32_t, std::int32_t>> DocumentRuns(const ChartRun& run)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> runs;
    const std::vector<ChartSheet>& sheets = run.sheets;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // A sheet that is a file of its own belongs to no run, and it also ends the run before it.
        if (sheets[i].sheet.pages <= 1)
            continue;
        const auto index = static_cast<std::int32_t>(i);
        // The test for empty must stand before runs.back(), which has no meaning on an empty
        // vector.
        if (StartsDocument(sheets, i) || runs.empty() || runs.back().second != index - 1)
            runs.emplace_back(index, index);
        else
            runs.back().second = index;
    }
    return runs;
}

void LayOutSheetNumbers(ChartGeometry& geometry, const ChartRun& run,
                        const std::vector<std::int32_t>& order, bool sorted)
{
    const QRectF& plot = geometry.plot;
    const double widest = TextWidth(IntToStr(geometry.slotCount)) + 12;
    // The step is in slots, from the room one number needs. With slots 8 pixels wide, numbers
    // needing 30 and a step of 5, ranks 5, 10, 15 are numbered; rank 1 is too, as the 4 slots up
    // to rank 5 give 32 pixels.
    const auto step = static_cast<std::int32_t>(WholeStep(widest / geometry.slotWidth));
    for (const ChartBar& bar : geometry.bars) {
        const std::int32_t rank = bar.slot + 1;
        // The first sheet too, where the next number leaves room for it.
        const bool first = bar.slot == 0 && (step - 1) * geometry.slotWidth >= widest;
        if (rank % step != 0 && !first)
            continue;
        const double x = plot.left() + (bar.slot + 0.5 - geometry.first) * geometry.slotWidth;
        // With a fractional first, a bar at the edge may be in sight while its middle is not; it
        // then gets no number.
        if (x < plot.left() || x > plot.right())
            continue;
        geometry.axes.push_back({{x, plot.bottom()}, {x, plot.bottom() + kTickLength}});
        // Sorted, the number is the rank by value; in list order it is the sheet's own number,
        // which need not equal its rank.
        const std::int32_t number =
            sorted ? rank : run.sheets[static_cast<std::size_t>(order[std::size_t(bar.slot)])].number;
        geometry.labels.push_back({{x, plot.bottom() + kTickTextBelow}, TextAnchor::Middle,
                                   IntToStr(number)});
    }
}

void LayOutDocuments(ChartGeometry& geometry, const ChartRun& run,
                     const std::vector<std::uint32_t>& colours)
{
    const QRectF& plot = geometry.plot;
    const double y = plot.bottom() + kDocumentLineBelow;
    for (const auto& [firstSheet, lastSheet] : DocumentRuns(run)) {
        // In list order a sheet's slot is its index.
        const double left = std::max(plot.left(),
            plot.left() + (firstSheet - geometry.first) * geometry.slotWidth + 1);
        // Each end is drawn in by a pixel, so the lines of neighbouring documents stay 2 pixels
        // apart, and cut to the plot.
        const double right = std::min(plot.right(),
            plot.left() + (lastSheet + 1 - geometry.first) * geometry.slotWidth - 1);
        // Skips documents out of sight, and those too thin to draw: two pages at 1 pixel a slot
        // leave 2 - 2 = 0 pixels.
        if (right <= left)
            continue;
        const std::uint32_t colour = colours[static_cast<std::size_t>(firstSheet)];
        geometry.documents.push_back({firstSheet, lastSheet, {{left, y}, {right, y}}, colour});
        const std::string name =
            DocumentName(run.sheets[static_cast<std::size_t>(firstSheet)].sheet.path);
        // The name is centred on the part of the document in sight and left out when that part is
        // too short for it, so names do not run into each other.
        if (TextWidth(name) + 4 <= right - left)
            geometry.labels.push_back({{(left + right) / 2, plot.bottom() + kDocumentNameBelow},
                                       TextAnchor::Middle, name});
    }
}

void LayOutSheets(ChartGeometry& geometry, const ChartRun& run, const ChartView& view)
{
    const QRectF& plot = geometry.plot;
    AddTitles(geometry, "Lisanza (mVoK)",
              view.sorted ? "Fogli ordinati per valore" : "Fogli nell'ordine della lista");
    const auto count = static_cast<std::int32_t>(run.sheets.size());
    geometry.slotCount = count;

    Extended highest = 0;
    // The highest of all sheets, not just those in sight, so the axis stays put while the view
    // zooms or pans. The pooled figure counts as well, which keeps its line inside the plot.
    for (const ChartSheet& sheet : run.sheets) {
        if (sheet.figures)
            highest = std::max(highest, sheet.figures->MilliDensity);
    }
    if (run.pooledDensity)
        highest = std::max(highest, *run.pooledDensity);
    const ValueScale scale = ScaleUpTo(highest, kValueTicks);
    LayOutValueAxis(geometry, scale, false);
    // Divides by scale.top, which must therefore be above 0 even when no sheet was measured.
    const auto heightOf = [&](Extended value) {
        return plot.bottom() - static_cast<double>(value / scale.top) * plot.height();
    };
    // Must come before the span is worked out: with no sheets it would be 0, and slotWidth a
    // division by it.
    if (count == 0) {
        AddNothingToShow(geometry, "Nessun foglio");
        return;
    }

    const double fewest = std::min<double>(count, kFewestSlotsShown);
    // The span is settled before first, whose limit depends on it. With 40 sheets, first 38 and
    // span 3, the span becomes 5 and first 40 - 5 = 35. A span of 0 shows all 40, which forces
    // first to 0.
    geometry.span = view.span > 0 ? Clamp(view.span, fewest, count) : count;
    geometry.first = Clamp(view.first, 0, count - geometry.span);
    geometry.slotWidth = plot.width() / geometry.span;
    const bool touching = geometry.slotWidth < kSlotWithGap;
    // A slot of 10 pixels gets a bar of 8; one of 100 would get 80 and is held to 64.
    const double barWidth = touching ? geometry.slotWidth
                                     : std::min(geometry.slotWidth * 0.8, kWidestBar);
    // Never under 7 pixels, so a failed sheet stays visible even where its slot is thinner than
    // its mark.
    const double markSide = Clamp(barWidth, kNarrowestMark, kWidestMark);

    const std::vector<std::int32_t> order = SlotOrder(run, view.sorted);
    const std::vector<std::uint32_t> colours = SheetColours(run);
    // Slots partly in sight are included: first 2.5 and span 5 give slots 2 to 7, six bars, the
    // outer two reaching past the plot's edges.
    const auto firstSlot = static_cast<std::int32_t>(std::floor(geometry.first));
    const auto endSlot = std::min(count,
        static_cast<std::int32_t>(std::ceil(geometry.first + geometry.span)));
    geometry.bars.reserve(static_cast<std::size_t>(endSlot - firstSlot));
    for (std::int32_t slot = firstSlot; slot < endSlot; ++slot) {
        const std::int32_t index = order[static_cast<std::size_t>(slot)];
        const ChartSheet& sheet = run.sheets[static_cast<std::size_t>(index)];
        const double middle = plot.left() + (slot + 0.5 - geometry.first) * geometry.slotWidth;
        ChartBar bar;
        bar.sheet = index;
        bar.slot = slot;
        bar.colour = colours[static_cast<std::size_t>(index)];
        if (sheet.figures) {
            const double top = heightOf(sheet.figures->MilliDensity);
            // Bars that touch share their edges exactly, so that no seam
            // shows between them where a device rounds them to its pixels.
            const double left = touching ? plot.left() + (slot - geometry.first) * geometry.slotWidth
                                         : middle - barWidth / 2;
            const double right = touching
                ? plot.left() + (slot + 1 - geometry.first) * geometry.slotWidth
                : middle + barWidth / 2;
            bar.rect = QRectF(QPointF(left, top), QPointF(right, plot.bottom()));
        } else {
            bar.failed = true;
            bar.rect = QRectF(middle - markSide / 2, plot.bottom() - markSide - 2, markSide,
                              markSide);
        }
        // Failed sheets are added too, so bars holds consecutive slots without a gap. SheetAt
        // relies on this to find a bar by its slot.
        geometry.bars.push_back(bar);
    }

    LayOutSheetNumbers(geometry, run, order, view.sorted);
    // Sorting scatters a document's pages, and the lines' places are worked out from list indices,
    // so they hold in list order only.
    if (!view.sorted)
        LayOutDocuments(geometry, run, colours);
    if (run.pooledDensity) {
        const double y = heightOf(*run.pooledDensity);
        geometry.pooled = ChartLine{{plot.left(), y}, {plot.right(), y}};
        AddLegend(geometry, *run.pooledDensity);
    }
}

void LayOutDistribution(ChartGeometry& geometry, const ChartRun& run)
{
    const QRectF& plot = geometry.plot;
    AddTitles(geometry, "Fogli", "Lisanza (mVoK)");
    std::vector<Extended> values;
    values.reserve(run.sheets.size());
    for (const ChartSheet& sheet : run.sheets) {
        if (sheet.figures)
            values.push_back(sheet.figures->MilliDensity);
    }
    // Leaves before minmax_element, whose results could not be dereferenced for an empty list.
    if (values.empty()) {
        LayOutValueAxis(geometry, ScaleUpTo(0, kValueTicks), true);
        AddNothingToShow(geometry, "Nessun foglio misurato");
        return;
    }

    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    // 100 measured sheets ask for 10 bars, and from 2500 on it stays at 50. This is only a wish,
    // as the width is rounded next.
    const auto wanted = static_cast<int>(
        Clamp(std::ceil(std::sqrt(static_cast<double>(values.size()))), 1, kMostBins));
    const Extended range = *highest - *lowest;
    // When all values are equal the range gives no width, so a tenth of the value is used, taken
    // as at least 1 so that a value of 0 still gets a width.
    const Extended width = range > 0 ? NiceStep(range / wanted)
                                     : NiceStep(std::max<Extended>(*highest, 1) / 10);
    // Bars start at multiples of the width. For values from 23 to 61 and a width of 5, start is
    // 20, there are floor(41 / 5) + 1 = 9 bars, and the last covers 60 to 65. The 1 added gives a
    // highest value lying exactly on an edge a bar of its own.
    const Extended start = std::floor(*lowest / width) * width;
    const auto binCount = static_cast<std::int32_t>(
        std::min<Extended>(std::floor((*highest - start) / width) + 1, 4 * kMostBins));
    std::vector<std::int32_t> counts(static_cast<std::size_t>(binCount), 0);
    for (const Extended value : values) {
        // Held to the valid indices, so that neither rounding nor the limit on the bars can lead
        // outside counts.
        const auto bin = static_cast<std::int32_t>(
            std::clamp<Extended>(std::floor((value - start) / width), 0, binCount - 1));
        ++counts[static_cast<std::size_t>(bin)];
    }
    const std::int32_t most = *std::max_element(counts.begin(), counts.end());
    const ValueScale scale = ScaleUpTo(most, kValueTicks, true);
    LayOutValueAxis(geometry, scale, true);

    const Extended end = start + width * binCount;
    const auto across = [&](Extended value) {
        return plot.left() + static_cast<double>((value - start) / (end - start)) * plot.width();
    };
    for (std::int32_t i = 0; i < binCount; ++i) {
        ChartBin bin;
        bin.lower = start + width * i;
        bin.upper = start + width * (i + 1);
        bin.count = counts[static_cast<std::size_t>(i)];
        const double left = across(bin.lower);
        const double right = across(bin.upper);
        // A tenth of the bar, at most 2 pixels, half taken from each side: a bar of 12 pixels
        // loses 1.2, one of 30 loses 2.
        const double gap = std::min(2.0, (right - left) * 0.1);
        const double top = plot.bottom()
            - static_cast<double>(Extended(bin.count) / scale.top) * plot.height();
        bin.rect = QRectF(left + gap / 2, top, right - left - gap, plot.bottom() - top);
        geometry.bins.push_back(bin);
        // Its count above it, so that a sheet alone in its bar is not missed.
        const std::string count = IntToStr(bin.count);
        if (bin.count > 0 && TextWidth(count) <= bin.rect.width() + 4)
            geometry.labels.push_back({{bin.rect.center().x(), top - 3}, TextAnchor::Middle, count});
    }

    // The lisanza's ticks, as many as their texts leave room for.
    const double widest = std::max(TextWidth(FloatToStr(end)), TextWidth(FloatToStr(start))) + 16;
    // At least a bar's width, so ticks are never closer together than the bars' edges.
    const Extended tickStep =
        std::max(width, NiceStep((end - start) / std::max(1.0, plot.width() / widest)));
    // The small allowances absorb rounding: a start at 4.0000000001 steps would otherwise be
    // rounded up to 5 and lose its tick, and a last tick just past end would be dropped. The step
    // must be above 0 for the loop to end.
    for (Extended tick = std::ceil(start / tickStep - 1e-9L) * tickStep; tick <= end * (1 + 1e-12L);
         tick += tickStep) {
        const double x = across(tick);
        geometry.axes.push_back({{x, plot.bottom()}, {x, plot.bottom() + kTickLength}});
        geometry.labels.push_back({{x, plot.bottom() + kTickTextBelow}, TextAnchor::Middle,
                                   FloatToStr(tick)});
    }

    if (run.pooledDensity) {
        // A pooled figure outside the bars' range is drawn at the nearer edge of the plot; the
        // legend still gives its value.
        const double x = Clamp(across(*run.pooledDensity), plot.left(), plot.right());
        geometry.pooled = ChartLine{{x, plot.top()}, {x, plot.bottom()}};
        AddLegend(geometry, *run.pooledDensity);
    }
}

} // namespace

std::vector<std::int32_t> SlotOrder(const ChartRun& run, bool sorted)
{
    std::vector<std::int32_t> order(run.sheets.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::int32_t>(i);
    if (sorted) {
        // Two failed sheets must compare as equal, neither before the other, as the sort needs a
        // consistent order; being stable, it then leaves them in list order.
        std::stable_sort(order.begin(), order.end(), [&run](std::int32_t a, std::int32_t b) {
            const auto& first = run.sheets[static_cast<std::size_t>(a)].figures;
            const auto& second = run.sheets[static_cast<std::size_t>(b)].figures;
            if (!first || !second)
                return first.has_value() && !second.has_value();
            return first->MilliDensity > second->MilliDensity;
        });
    }
    return order;
}

std::vector<std::uint32_t> SheetColours(const ChartRun& run)
{
    std::vector<std::uint32_t> colours(run.sheets.size(), kSheetColour);
    std::size_t document = 0;
    for (const auto& [first, last] : DocumentRuns(run)) {
        // Taken in turn over the whole list, whatever the view, so sorting or zooming never
        // changes a sheet's colour. The seventh document gets the first colour again.
        const std::uint32_t colour = kDocumentColours[document++ % kDocumentColours.size()];
        for (std::int32_t i = first; i <= last; ++i)
            colours[static_cast<std::size_t>(i)] = colour;
    }
    return colours;
}

ChartGeometry LayOutChart(const ChartRun& run, const ChartView& view, QSizeF size)
{
    ChartGeometry geometry;
    geometry.mode = view.mode;
    geometry.size = size;
    // At least 1 pixel each way, so that a picture smaller than its margins (78 by 88) still has a
    // plot with a positive size to divide by.
    const double width = std::max(1.0, size.width() - kLeftMargin - kRightMargin);
    const double height = std::max(1.0, size.height() - kTopMargin - kBottomMargin);
    geometry.plot = QRectF(kLeftMargin, kTopMargin, width, height);
    if (view.mode == ChartMode::Sheets)
        LayOutSheets(geometry, run, view);
    else
        LayOutDistribution(geometry, run);
    return geometry;
}

} // namespace tavo::chart
