#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_run.h"
#include "measure/text/extended.h"

namespace tavo::chart {

// The chart's one source of geometry: the window, the PNG and the SVG all draw
// what LayOutChart places, in the chart's own pixels (a device may scale
// them). Nothing here measures text with a font, so the same run always gives
// the same geometry, with or without a display.

enum class ChartMode {
    Sheets,       // a bar per sheet
    Distribution, // a histogram of the sheets' lisanza
};

// What the chart shows and how.
struct ChartView {
    ChartMode mode = ChartMode::Sheets;
    bool sorted = false; // "Ordina per valore": the highest lisanza first
    // The sheets' slots in sight (Sheets only): from slot `first` (it may be
    // fractional), `span` slots wide; 0 shows every sheet.
    double first = 0;
    double span = 0;
};

// The narrowest the plot zooms in to, in slots (fewer sheets: all of them).
inline constexpr double kFewestSlotsShown = 5;
// The text's size, in the chart's pixels.
inline constexpr double kFontPixels = 11;

struct ChartLine {
    QPointF from;
    QPointF to;
};

enum class TextAnchor { Start, Middle, End };

struct ChartLabel {
    QPointF baseline; // where the text's baseline starts, is centred or ends
    TextAnchor anchor = TextAnchor::Start;
    std::string text; // UTF-8
};

// A sheet's bar, or the mark of a sheet that failed.
struct ChartBar {
    std::int32_t sheet = 0; // its index in ChartRun::sheets
    std::int32_t slot = 0;  // its place, counted from the left from 0
    // Measured: the bar, from the axis up to its value. Failed: the square
    // that its cross fills, just above the axis (the bar itself is a gap).
    QRectF rect;
    std::uint32_t colour = 0;
    bool failed = false;
};

// The pages of one document side by side, underlined in their colour beneath
// the sheets' numbers (Sheets in list order only).
struct DocumentSpan {
    std::int32_t firstSheet = 0; // indices in ChartRun::sheets
    std::int32_t lastSheet = 0;
    ChartLine line;
    std::uint32_t colour = 0;
};

// A bar of the distribution: the sheets whose lisanza (mVoK) lies in
// [lower, upper).
struct ChartBin {
    Extended lower = 0;
    Extended upper = 0;
    std::int32_t count = 0;
    QRectF rect;
};

struct ChartGeometry {
    ChartMode mode = ChartMode::Sheets;
    QSizeF size;
    QRectF plot;                  // inside the axes
    std::vector<ChartLine> grid;  // across the plot at the value ticks
    std::vector<ChartLine> axes;  // the two axes and their ticks
    std::vector<ChartLabel> labels;
    // Sheets: the slots in sight, left to right, one bar each.
    std::vector<ChartBar> bars;
    std::int32_t slotCount = 0;   // every sheet's slot, in sight or not
    double first = 0;             // the view's slots, as kept within the run
    double span = 0;
    double slotWidth = 0;         // pixels
    std::vector<DocumentSpan> documents;
    // Distribution.
    std::vector<ChartBin> bins;
    // The pooled lisanza: across the plot (Sheets) or upright at its value
    // (Distribution); and the short line beside its text at the top.
    std::optional<ChartLine> pooled;
    std::optional<ChartLine> legendLine;
};

// Places everything the chart draws in a picture of `size`.
ChartGeometry LayOutChart(const ChartRun& run, const ChartView& view, QSizeF size);

// The sheets' indices in slot order: the list's order, or sorted by lisanza,
// the highest first, equal ones in list order, failed sheets last.
std::vector<std::int32_t> SlotOrder(const ChartRun& run, bool sorted);

// Each sheet's colour: the pages of a document (side by side in the list) one
// of the document colours, in turn; a sheet that is a file of its own grey.
std::vector<std::uint32_t> SheetColours(const ChartRun& run);

// The sheet whose bar is at point (Sheets): of the slots within half a device
// pixel of point (`pixel`: a device pixel in the chart's pixels), the one
// whose bar's top lies nearest, so that where bars are thinner than a pixel
// the one pointed at is still found.
std::optional<std::int32_t> SheetAt(const ChartGeometry& geometry, QPointF point, double pixel);

// The distribution's bar at point, as an index in bins.
std::optional<std::size_t> BinAt(const ChartGeometry& geometry, QPointF point);

// Where bars are thinner than a device pixel they merge into an area: each
// pixel column of the plot holds the bars whose middle falls in it, and shows
// the tallest one's top and the shortest one's top, so that a sheet far above
// or below its neighbours stays in sight.
struct DenseColumn {
    double left = 0;   // pixels, a device pixel wide
    double high = 0;   // the tallest bar's top
    double low = 0;    // the shortest bar's top
    std::uint32_t colour = 0;
    bool measured = false; // some bar of the column was measured
    bool failed = false;   // some sheet of the column failed
};
std::vector<DenseColumn> DenseColumns(const ChartGeometry& geometry, double pixel);
// Whether the bars are that thin: under two device pixels a slot.
bool BarsMerge(const ChartGeometry& geometry, double pixel);

} // namespace tavo::chart
