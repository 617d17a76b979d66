#pragma once

#include <QString>

#include <optional>
#include <string>

#include "chart/chart_geometry.h"
#include "chart/chart_run.h"

namespace tavo::chart {

enum class ChartFormat { Svg, Png };

// The form a file name asks for by its extension, in any case: ".svg" or
// ".png"; none for any other.
std::optional<ChartFormat> ChartFormatOf(const QString& fileName);

// The chart file's bytes: ChartSvg or ChartPng, every sheet in sight.
std::string ChartFileBytes(const ChartRun& run, ChartMode mode, bool sorted, ChartFormat format);

} // namespace tavo::chart
