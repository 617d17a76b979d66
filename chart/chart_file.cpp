/*
 * Reads the picture format from a file name and returns the chart's bytes in a given format,
 * writing no file itself.
 */
#include "chart/chart_file.h"

#include <QFileInfo>

#include "chart/chart_painter.h"
#include "chart/chart_svg.h"

namespace tavo::chart {

std::optional<ChartFormat> ChartFormatOf(const QString& fileName)
{
    // Only what follows the last dot counts, so "a.svg.png" asks for a PNG.
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
        return ChartFormat::Svg;
    if (suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
        return ChartFormat::Png;
    return std::nullopt;
}

std::string ChartFileBytes(const ChartRun& run, ChartMode mode, bool sorted, ChartFormat format)
{
    return format == ChartFormat::Svg ? ChartSvg(run, mode, sorted) : ChartPng(run, mode, sorted);
}

} // namespace tavo::chart
