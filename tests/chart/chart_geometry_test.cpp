/*
 * Pins down the chart's layout as plain numbers, with no window or painter. Runs built by the
 * helpers in testing/chart_runs.h go through LayOutChart at one fixed size, and the tests compare
 * the resulting bars, bins, lines and labels with positions worked out from the sheets' own
 * densities. The scale tests come first because bar heights and ticks rest on them; the hit tests,
 * SheetAt and BinAt, then read the same geometry backwards, from a point to a sheet or bin. y
 * grows downwards throughout, so a taller bar has a smaller top. The text tests at the end change
 * the global locale settings and put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "chart/chart_colours.h"
#include "chart/chart_geometry.h"
#include "chart/chart_scale.h"
#include "chart/chart_texts.h"
#include "measure/text/locale_settings.h"
#include "testing/chart_runs.h"

namespace tavo::chart {
namespace {

using testing::ArchiveRun;
using testing::Failed;
using testing::Measured;
using testing::Pooled;
using testing::SmallRun;

// The pixel limits further down, such as 25 between labels or 50 above the axis, are absolute and
// hold for this size; a smaller chart could break them without any fault in the layout.
const QSizeF kSize(960, 480);

// A span of 0 means the whole run: the test with 10,000 sheets passes none and gets 10,000 bars.
// first and span are counted in slots, not pixels, and may be fractions.
ChartGeometry SheetsOf(const ChartRun& run, bool sorted = false, double first = 0,
                       double span = 0)
{
    ChartView view;
    view.sorted = sorted;
    view.first = first;
    view.span = span;
    return LayOutChart(run, view, kSize);
}

// Needs a measured sheet: figures is empty for a failed one and is dereferenced here unchecked, so
// callers test it first.
double ValueOf(const ChartRun& run, std::int32_t sheet)
{
    return static_cast<double>(run.sheets[static_cast<std::size_t>(sheet)].figures->MilliDensity);
}

TEST(ChartScaleTest, StepsAreOneTwoOrFiveTimesAPowerOfTen)
{
    // NiceStep rounds a raw step up to a round one, 2.5 included; WholeStep does the same but
    // stays on whole numbers, so 2.2 gives 2.5 from the one and 5 from the other, while 21 gives
    // 25 from both. Zero and negative input fall back to 1, which keeps a later division by the
    // step finite.
    const struct {
        long double raw;
        long double step;
        long double whole;
    } cases[] = {
        {0, 1, 1},        {-3, 1, 1},         {0.3L, 0.5L, 1},  {1, 1, 1},
        {1.2L, 2, 2},     {2.2L, 2.5L, 5},    {3, 5, 5},        {7, 10, 10},
        {45, 50, 50},     {21, 25, 25},       {0.0001L, 0.0001L, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.raw));
        // The tolerance scales with the step, so 0.0001 is held as strictly as 50; an absolute one
        // would let a tiny step be wrong by a large factor.
        EXPECT_NEAR(static_cast<double>(NiceStep(c.raw)), static_cast<double>(c.step),
                    1e-12 * static_cast<double>(c.step));
        EXPECT_EQ(WholeStep(c.raw), c.whole);
    }
    // The axis ends at a whole step at or above the highest value.
    const ValueScale scale = ScaleUpTo(1000, 5);
    // 1000 over 5 intervals is exactly 200, already a round step, so the top is the value itself.
    // With 1001 the raw step is 200.2, which goes up to 250, and five of those make 1250. A
    // highest value of 0 still gets an axis of height 1.
    EXPECT_EQ(scale.step, 200);
    EXPECT_EQ(scale.top, 1000);
    EXPECT_EQ(ScaleUpTo(1001, 5).top, 1250);
    EXPECT_EQ(ScaleUpTo(0, 5).top, 1);
}

// Each bar stands on the axis, as tall as its sheet's lisanza on the value
// axis; a failed sheet leaves its slot empty but for a mark on the axis.
TEST(ChartGeometryTest, BarsAreAsTallAsTheirSheetsLisanza)
{
    const ChartRun run = SmallRun();
    const ChartGeometry geometry = SheetsOf(run);
    ASSERT_EQ(geometry.bars.size(), run.sheets.size());
    const QRectF& plot = geometry.plot;
    // 1000 mVoK, the highest, ends the axis.
    const double perMilli = plot.height() / 1000;
    for (std::size_t i = 0; i < geometry.bars.size(); ++i) {
        const ChartBar& bar = geometry.bars[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(bar.sheet, static_cast<std::int32_t>(i));
        EXPECT_EQ(bar.slot, static_cast<std::int32_t>(i));
        // The run has six sheets, so a slot is a sixth of the plot. Strict comparisons on both
        // sides demand a gap between neighbouring bars.
        EXPECT_GT(bar.rect.left(), plot.left() + i * plot.width() / 6);
        EXPECT_LT(bar.rect.right(), plot.left() + (i + 1) * plot.width() / 6);
        if (run.sheets[i].figures) {
            EXPECT_FALSE(bar.failed);
            EXPECT_DOUBLE_EQ(bar.rect.bottom(), plot.bottom());
            EXPECT_NEAR(bar.rect.height(), ValueOf(run, bar.sheet) * perMilli, 1e-9);
        } else {
            EXPECT_TRUE(bar.failed);
            // The mark floats clear of the axis, while a blank sheet's bar has no height and lies
            // on it; that is how the two can be told apart.
            EXPECT_LT(bar.rect.bottom(), plot.bottom());
            EXPECT_LE(bar.rect.height(), 10);
        }
    }
    ASSERT_TRUE(geometry.pooled);
    // The pooled value is about 293.3 mVoK, so its line lies some 29 % of the plot's height above
    // the axis and runs across the full width.
    EXPECT_NEAR(plot.bottom() - geometry.pooled->from.y(),
                static_cast<double>(*run.pooledDensity) * perMilli, 1e-9);
    EXPECT_DOUBLE_EQ(geometry.pooled->from.x(), plot.left());
    EXPECT_DOUBLE_EQ(geometry.pooled->to.x(), plot.right());
}

TEST(ChartGeometryTest, SortingPutsTheHighestFirstEqualOnesInListOrderAndFailuresLast)
{
    // 5 black pixels of 100 give a ratio of 0.05, which over 0.5 is 0.1 VoK or 100 mVoK; the
    // sheets thus have 100, failed, 400, 100, failed and 0. Sorted, index 2 leads, 0 and 3 tie and
    // keep their order, and the blank sheet 5 still comes before the failures 1 and 4.
    ChartRun run = Pooled({
        Measured(1, {"a.bmp"}, 10, 10, 5),
        Failed(2, {"b.bmp"}, "Cannot open file b.bmp"),
        Measured(3, {"c.bmp"}, 10, 10, 20),
        Measured(4, {"d.bmp"}, 10, 10, 5),
        Failed(5, {"e.bmp"}, "Bitmap image is not valid."),
        Measured(6, {"f.bmp"}, 10, 10, 0),
    });
    EXPECT_EQ(SlotOrder(run, false), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(SlotOrder(run, true), (std::vector<std::int32_t>{2, 0, 3, 5, 1, 4}));

    const ChartGeometry sorted = SheetsOf(run, true);
    std::vector<std::int32_t> shown;
    for (const ChartBar& bar : sorted.bars)
        shown.push_back(bar.sheet);
    EXPECT_EQ(shown, SlotOrder(run, true));
    // Sorted, the places are ranks, and the documents' lines would be torn apart.
    EXPECT_TRUE(sorted.documents.empty());
}

TEST(ChartGeometryTest, PagesOfADocumentShareAColourAndAreUnderlinedTogether)
{
    // Four sheets in a row are named doc.tif, so the name alone cannot separate the two documents;
    // the page number starting again at 1 does.
    const ChartRun run = Pooled({
        Measured(1, {"one.bmp"}, 10, 10, 1),
        Measured(2, {"doc.tif", 1, 2}, 10, 10, 1),
        Measured(3, {"doc.tif", 2, 2}, 10, 10, 1),
        // The same document added again is a document of its own.
        Measured(4, {"doc.tif", 1, 2}, 10, 10, 1),
        Failed(5, {"doc.tif", 2, 2}, "TIFF page is not valid."),
        Measured(6, {"other.tif", 1, 2}, 10, 10, 1),
        Measured(7, {"other.tif", 2, 2}, 10, 10, 1),
        Measured(8, {"two.png"}, 10, 10, 1),
    });
    const std::vector<std::uint32_t> colours = SheetColours(run);
    EXPECT_EQ(colours[0], kSheetColour);
    EXPECT_EQ(colours[7], kSheetColour);
    EXPECT_EQ(colours[1], kDocumentColours[0]);
    EXPECT_EQ(colours[2], kDocumentColours[0]);
    EXPECT_EQ(colours[3], kDocumentColours[1]);
    EXPECT_EQ(colours[4], kDocumentColours[1]); // a failed page keeps its document's colour
    EXPECT_EQ(colours[5], kDocumentColours[2]);
    EXPECT_EQ(colours[6], kDocumentColours[2]);

    const ChartGeometry geometry = SheetsOf(run);
    ASSERT_EQ(geometry.documents.size(), 3u);
    const double slot = geometry.slotWidth;
    const double left = geometry.plot.left();
    // Each tuple is the document's index, its first sheet and its last sheet, the last included.
    // The line therefore ends at the far edge of the last slot: sheets 1 to 2 run from left + 1
    // slot to left + 3 slots. The 1.5 pixels leave room for a small inset between neighbouring
    // lines.
    for (const auto& [document, first, last] :
         {std::tuple{0, 1, 2}, std::tuple{1, 3, 4}, std::tuple{2, 5, 6}}) {
        const DocumentSpan& span = geometry.documents[std::size_t(document)];
        EXPECT_EQ(span.firstSheet, first);
        EXPECT_EQ(span.lastSheet, last);
        EXPECT_NEAR(span.line.from.x(), left + first * slot, 1.5);
        EXPECT_NEAR(span.line.to.x(), left + (last + 1) * slot, 1.5);
        EXPECT_GT(span.line.from.y(), geometry.plot.bottom());
    }
}

// Zoomed, only the slots in sight have bars, the view stays within the run,
// and it never narrows below a few sheets.
TEST(ChartGeometryTest, AZoomedViewKeepsWithinTheRun)
{
    // -1 is no sheet's index, so this run has neither the blank nor the dark page that other tests
    // place by index.
    const ChartRun run = ArchiveRun(300, -1, -1);
    // The view reaches from 100.5 to 120.5, cutting a slot at both ends. That makes 21 bars
    // although the span is 20, and the slot width follows the span, not the number of bars.
    const ChartGeometry middle = SheetsOf(run, false, 100.5, 20);
    EXPECT_DOUBLE_EQ(middle.first, 100.5);
    EXPECT_DOUBLE_EQ(middle.slotWidth, middle.plot.width() / 20);
    ASSERT_EQ(middle.bars.size(), 21u); // 100 (half in sight) to 120
    EXPECT_EQ(middle.bars.front().slot, 100);
    EXPECT_EQ(middle.bars.back().slot, 120);

    // 290 + 20 would pass the end at 300, so the view slides back to 280 and keeps its span rather
    // than shrinking.
    const ChartGeometry pastTheEnd = SheetsOf(run, false, 290, 20);
    EXPECT_DOUBLE_EQ(pastTheEnd.first, 280);
    EXPECT_EQ(pastTheEnd.bars.back().slot, 299);
    // Both values are out of range: the start is raised to 0 and the span of 1 is widened to the
    // minimum.
    const ChartGeometry beforeTheStart = SheetsOf(run, false, -40, 1);
    EXPECT_DOUBLE_EQ(beforeTheStart.first, 0);
    EXPECT_DOUBLE_EQ(beforeTheStart.span, kFewestSlotsShown);
    // A span of 1000 is cut to the 300 sheets there are, after which 0 is the only start that
    // fits.
    const ChartGeometry wider = SheetsOf(run, false, 10, 1000);
    EXPECT_DOUBLE_EQ(wider.span, 300);
    EXPECT_DOUBLE_EQ(wider.first, 0);

    // The sheets' numbers under the axis: never crowded, always in sight.
    for (const ChartGeometry* geometry : {&middle, &pastTheEnd, &wider}) {
        // The sheet numbers are picked out by being centred and within 20 pixels below the plot;
        // labels placed otherwise must not enter the spacing check.
        std::vector<double> xs;
        for (const ChartLabel& label : geometry->labels) {
            if (label.anchor == TextAnchor::Middle &&
                label.baseline.y() < geometry->plot.bottom() + 20)
                xs.push_back(label.baseline.x());
        }
        // An assertion, because front() and back() below need a filled vector and the spacing loop
        // would pass without comparing anything.
        ASSERT_GE(xs.size(), 2u);
        for (std::size_t i = 1; i < xs.size(); ++i)
            EXPECT_GE(xs[i] - xs[i - 1], 25);
        EXPECT_GE(xs.front(), geometry->plot.left());
        EXPECT_LE(xs.back(), geometry->plot.right());
    }
}

// With 10,000 sheets a bar is a tenth of a pixel: a pixel column's area
// reaches its tallest bar and shows its shortest, and pointing at a
// column's top finds the sheet that stands out.
TEST(ChartGeometryTest, ThinBarsMergeIntoAnAreaThatKeepsTheOutliers)
{
    constexpr std::int32_t kBlank = 4321;
    constexpr std::int32_t kDark = 7777;
    const ChartRun run = ArchiveRun(10000, kBlank, kDark);
    const ChartGeometry geometry = SheetsOf(run);
    ASSERT_EQ(geometry.bars.size(), 10000u);
    const std::vector<DenseColumn> columns = DenseColumns(geometry, 1);
    EXPECT_LE(columns.size(), static_cast<std::size_t>(std::ceil(geometry.plot.width())));
    EXPECT_GE(columns.size(), static_cast<std::size_t>(std::floor(geometry.plot.width())));

    // Finds the one-pixel column that holds the middle of a sheet's bar. The interval is half
    // open, so a middle on a border belongs to the right-hand column only. It returns a reference
    // into columns, which the address comparison below depends on.
    const auto columnOf = [&](std::int32_t sheet) -> const DenseColumn& {
        const double middle = geometry.bars[std::size_t(sheet)].rect.center().x();
        for (const DenseColumn& column : columns) {
            if (middle >= column.left && middle < column.left + 1)
                return column;
        }
        throw std::logic_error("no column");
    };
    const DenseColumn& dark = columnOf(kDark);
    EXPECT_DOUBLE_EQ(dark.high, geometry.bars[kDark].rect.top());
    const DenseColumn& blank = columnOf(kBlank);
    // low is the top of the column's shortest bar. For the blank page that is the axis itself,
    // while high stays more than 50 pixels above it because the neighbours in the same column are
    // of ordinary height.
    EXPECT_DOUBLE_EQ(blank.low, geometry.plot.bottom());
    EXPECT_LT(blank.high, geometry.plot.bottom() - 50);
    // Every other column lies well below the dark page.
    for (const DenseColumn& column : columns) {
        if (&column != &dark) {
            EXPECT_GT(column.high, dark.high + 30);
        }
    }

    // Several sheets share this pixel column, so x alone does not settle which one is meant. One
    // pixel below the dark bar's top no other column comes near, and the dark sheet has to win.
    const QPointF darkTop(geometry.bars[kDark].rect.center().x(), dark.high + 1);
    EXPECT_EQ(SheetAt(geometry, darkTop, 1), kDark);
    // One pixel above the axis the ordinary bars all cover the point, yet the blank sheet is
    // expected, being the one that stands out at the foot.
    const QPointF blankFoot(geometry.bars[kBlank].rect.center().x(), geometry.plot.bottom() - 1);
    EXPECT_EQ(SheetAt(geometry, blankFoot, 1), kBlank);
}

TEST(ChartGeometryTest, PointingFindsTheBarUnderThePointerAndNothingOutsideThePlot)
{
    const ChartRun run = SmallRun();
    const ChartGeometry geometry = SheetsOf(run);
    // This takes in the failed sheet's mark and the blank sheet's bar. The latter has no height,
    // so its centre lies exactly on the plot's bottom edge, which must count as inside.
    for (const ChartBar& bar : geometry.bars)
        EXPECT_EQ(SheetAt(geometry, bar.rect.center(), 1), bar.sheet);
    // Above a short bar, still within its slot.
    EXPECT_EQ(SheetAt(geometry, {geometry.bars[3].rect.center().x(), geometry.plot.top() + 5}, 1), 3);
    EXPECT_EQ(SheetAt(geometry, {geometry.plot.left() - 5, geometry.plot.center().y()}, 1),
              std::nullopt);
    EXPECT_EQ(SheetAt(geometry, {geometry.plot.center().x(), geometry.plot.top() - 5}, 1),
              std::nullopt);
    EXPECT_EQ(SheetAt(geometry, {geometry.plot.center().x(), geometry.plot.bottom() + 30}, 1),
              std::nullopt);
    // A chart of sheets has no bins, so even the middle of the plot finds none.
    EXPECT_EQ(BinAt(geometry, geometry.plot.center()), std::nullopt);
}

TEST(ChartGeometryTest, TheDistributionCountsEveryMeasuredSheetOnceWithThePooledValueMarked)
{
    // All 300 sheets are measured, which the count below relies on when it reads figures without a
    // check.
    const ChartRun run = ArchiveRun(300, 17, 230);
    ChartView view;
    view.mode = ChartMode::Distribution;
    const ChartGeometry geometry = LayOutChart(run, view, kSize);
    ASSERT_GE(geometry.bins.size(), 5u);
    EXPECT_TRUE(geometry.bars.empty());
    std::int32_t total = 0;
    for (std::size_t i = 0; i < geometry.bins.size(); ++i) {
        const ChartBin& bin = geometry.bins[i];
        total += bin.count;
        EXPECT_LT(bin.lower, bin.upper);
        // Bins join without gap or overlap: the lower bound belongs to the bin and the upper one
        // to the next. A sheet exactly on a border is so counted once.
        if (i > 0) {
            EXPECT_EQ(bin.lower, geometry.bins[i - 1].upper);
            EXPECT_GT(bin.rect.left(), geometry.bins[i - 1].rect.right() - 1e-9);
        }
        // Counts the sheets again straight from the run, independently of the layout's own
        // binning.
        std::int32_t inside = 0;
        for (const ChartSheet& sheet : run.sheets)
            inside += sheet.figures->MilliDensity >= bin.lower && sheet.figures->MilliDensity < bin.upper;
        EXPECT_EQ(bin.count, inside) << i;
    }
    // The bins could each be right and still miss sheets below the first or above the last; the
    // total rules that out.
    EXPECT_EQ(total, 300);
    // The blank page alone in the first bar, the dark one alone in the last.
    EXPECT_EQ(geometry.bins.front().count, 1);
    EXPECT_EQ(geometry.bins.back().count, 1);
    EXPECT_EQ(geometry.bins.front().lower, 0);

    ASSERT_TRUE(geometry.pooled);
    const double x = geometry.pooled->from.x();
    EXPECT_DOUBLE_EQ(geometry.pooled->to.x(), x);
    // The pooled value is looked up in the bins by value, then its line is checked by position, so
    // an x scale that disagreed with the bins would show here.
    const auto holding = std::find_if(geometry.bins.begin(), geometry.bins.end(), [&](const ChartBin& bin) {
        return *run.pooledDensity >= bin.lower && *run.pooledDensity < bin.upper;
    });
    ASSERT_NE(holding, geometry.bins.end());
    EXPECT_GE(x, holding->rect.left() - 2);
    EXPECT_LE(x, holding->rect.right() + 2);
    EXPECT_EQ(BinAt(geometry, holding->rect.center()),
              static_cast<std::size_t>(holding - geometry.bins.begin()));
}

// No sheet, no measured sheet, one sheet, equal sheets: a chart all the same.
TEST(ChartGeometryTest, RunsWithLittleToShowStillLayOut)
{
    // The blank run is the awkward one for a scale, since its highest value is 0 and a division by
    // it would give the infinite coordinates that isfinite catches.
    const ChartRun empty;
    const ChartRun failedOnly = Pooled({Failed(1, {"x.bmp"}, "Cannot open file x.bmp")});
    const ChartRun one = Pooled({Measured(1, {"a.bmp"}, 10, 10, 7)});
    const ChartRun blank = Pooled({Measured(1, {"a.bmp"}, 10, 10, 0), Measured(2, {"b.bmp"}, 10, 10, 0)});
    for (const ChartRun* run : {&empty, &failedOnly, &one, &blank}) {
        for (const ChartMode mode : {ChartMode::Sheets, ChartMode::Distribution}) {
            ChartView view;
            view.mode = mode;
            const ChartGeometry geometry = LayOutChart(*run, view, kSize);
            EXPECT_FALSE(geometry.axes.empty());
            for (const ChartBar& bar : geometry.bars) {
                EXPECT_TRUE(std::isfinite(bar.rect.top()));
                // With so few sheets a slot can be very wide; the bar inside it is capped instead
                // of filling it.
                EXPECT_LE(bar.rect.width(), 64);
            }
            for (const ChartBin& bin : geometry.bins)
                EXPECT_TRUE(std::isfinite(bin.rect.left()) && bin.rect.width() > 0);
            EXPECT_EQ(geometry.pooled.has_value(), run->pooledDensity.has_value());
        }
    }
    ChartView distribution;
    distribution.mode = ChartMode::Distribution;
    const ChartGeometry single = LayOutChart(one, distribution, kSize);
    ASSERT_EQ(single.bins.size(), 1u);
    EXPECT_EQ(single.bins[0].count, 1);
    // With nothing measured there are no bins to draw, and a label has to say so in their place.
    const ChartGeometry none = LayOutChart(failedOnly, distribution, kSize);
    EXPECT_TRUE(none.bins.empty());
    EXPECT_TRUE(std::any_of(none.labels.begin(), none.labels.end(), [](const ChartLabel& label) {
        return label.text == "Nessun foglio misurato";
    }));
}

class ChartTextsTest : public ::testing::Test {
protected:
    // The settings are global to the process, so a comma left behind would change the numbers in
    // later tests. TearDown runs even after a failed assertion.
    void TearDown() override { SetLocaleSettings(LocaleSettings{}); }
};

TEST_F(ChartTextsTest, HoverTextsAreTheReportsLinesInTheLocalesNumbers)
{
    LocaleSettings comma;
    comma.decimalSeparator = ",";
    SetLocaleSettings(comma);
    const ChartRun run = SmallRun();
    EXPECT_EQ(SheetHoverText(run.sheets[2]),
              "#3 - Nome file: scans/lettera.tif [pagina 2/3]\n"
              "Larghezza immagine: 200px\n"
              "Altezza immagine: 100px\n"
              "Nero: 3000 px\n"
              "Totale: 20000 px\n"
              "Rapporto scritto / foglio: 0,15\n"
              "Lisanza: 0,3 VoK = 300 mVoK");
    EXPECT_EQ(SheetHoverText(run.sheets[4]),
              "#5 - Nome file: scans/rotta.bmp\nBitmap image is not valid.");
    EXPECT_EQ(PooledText(66.5L), "Lisanza media: 66,5 mVoK");
    // One sheet takes the singular "foglio", more take "fogli".
    EXPECT_EQ(BinText(2.5L, 5, 1), "Da 2,5 a 5 mVoK: 1 foglio");
    EXPECT_EQ(BinText(40, 50, 12), "Da 40 a 50 mVoK: 12 fogli");

    // A name's control bytes show as "?", as in the report.
    const ChartSheet odd = Measured(7, {"a\nb\x7f.bmp"}, 1, 1, 0);
    EXPECT_EQ(SheetHoverText(odd).substr(0, 30), "#7 - Nome file: a?b?.bmp\nLargh");
    // Only the part after the last slash is kept, and the tab becomes "?".
    EXPECT_EQ(DocumentName("/home/x/scans/lettera\t1.tif"), "lettera?1.tif");

    // The value axis's texts follow the locale too.
    const ChartGeometry geometry = SheetsOf(Pooled({Measured(1, {"a.bmp"}, 1000, 1, 1)}));
    std::set<std::string> texts;
    for (const ChartLabel& label : geometry.labels)
        texts.insert(label.text);
    EXPECT_TRUE(texts.count("0,5")) << "ticks of 0.5 mVoK up to 2";
}

} // namespace
} // namespace tavo::chart
