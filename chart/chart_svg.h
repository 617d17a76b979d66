#pragma once

#include <QSizeF>

#include <string>

#include "chart/chart_geometry.h"
#include "chart/chart_run.h"

namespace tavo::chart {

// The size of an exported chart, in the chart's pixels.
QSizeF ExportSize();

// The chart as a plain SVG document (UTF-8): what LayOutChart places at
// `size`, every sheet in sight (the view's zoom is not kept), each bar,
// failure mark, distribution bar, document line and the pooled line with a
// <title> of its texts, as a browser shows on hover. Self-contained, no
// scripts, styles or ids, and the same run gives the same bytes.
std::string ChartSvg(const ChartRun& run, ChartMode mode, bool sorted,
                     QSizeF size = ExportSize());

// Writes ChartSvg(run, Sheets, list order) to path (the file system's
// bytes) as the report is written: replaced only once written whole. Throws
// Error as WriteLinesToFile does. Needs no display.
void WriteChartSvgFile(const std::string& path, const ChartRun& run);

} // namespace tavo::chart
