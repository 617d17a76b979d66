#pragma once

#include <QImage>
#include <QSizeF>

#include <cstdint>
#include <optional>
#include <string>

#include "chart/chart_geometry.h"
#include "chart/chart_svg.h"

class QPainter;

namespace tavo::chart {

// What the pointer rests on, drawn outlined.
struct ChartHighlight {
    std::optional<std::int32_t> sheet; // an index in ChartRun::sheets
    std::optional<std::size_t> bin;    // an index in ChartGeometry::bins
};

// Draws what LayOutChart placed, in the chart's pixels (the painter's device
// may scale them). Bars narrower than two device pixels merge into an area
// (DenseColumns). Needs a QGuiApplication, for the texts' font.
void PaintChart(QPainter& painter, const ChartGeometry& geometry,
                const ChartHighlight& highlight = {});

// The chart as a picture of size chart pixels, each `scale` device pixels
// wide, every sheet in sight; and as the bytes of a PNG file.
QImage ChartImage(const ChartRun& run, ChartMode mode, bool sorted, QSizeF size = ExportSize(),
                  double scale = 2);
std::string ChartPng(const ChartRun& run, ChartMode mode, bool sorted,
                     QSizeF size = ExportSize(), double scale = 2);

} // namespace tavo::chart
