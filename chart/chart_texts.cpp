/*
 * Composes the chart's Italian texts from a run's data, leaving numbers to the number helpers and
 * passing paths through PrintablePath.
 */
#include "chart/chart_texts.h"

#include "measure/sheet_figure_texts.h"
#include "measure/text/number_text.h"
#include "measure/text/printable_path.h"

namespace tavo::chart {

std::string SheetHoverText(const ChartSheet& sheet)
{
    // The report's first line of the sheet's block.
    std::string text = "#" + IntToStr(sheet.number) + " - Nome file: "
        + PrintablePath(SheetText(sheet.sheet));
    // The presence of figures decides, not the error text: a sheet without them gets its name and
    // the message.
    if (!sheet.figures)
        return text + "\n" + sheet.error;
    for (const std::string& line : SheetFigureTexts(sheet.width, sheet.height, *sheet.figures))
        text += "\n" + line;
    return text;
}

std::string PooledText(Extended density)
{
    return "Lisanza media: " + FloatToStr(density) + " mVoK";
}

std::string BinText(Extended lower, Extended upper, std::int32_t count)
{
    return "Da " + FloatToStr(lower) + " a " + FloatToStr(upper) + " mVoK: " + IntToStr(count)
        + (count == 1 ? " foglio" : " fogli");
}

std::string DocumentName(const std::string& path)
{
    // "/a/scan.tif" gives "scan.tif"; a path without a slash is used whole.
    const std::size_t slash = path.rfind('/');
    return PrintablePath(slash == std::string::npos ? path : path.substr(slash + 1));
}

} // namespace tavo::chart
