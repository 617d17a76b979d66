#pragma once

#include <cstdint>
#include <string>

#include "chart/chart_run.h"
#include "measure/text/extended.h"

namespace tavo::chart {

// The chart's words, UTF-8, numbers in the number texts in force.

// What hovering a sheet's bar shows, line by line (joined by "\n"): the
// report's line for the sheet ("#3 - Nome file: scan.tif [pagina 2/5]"), then
// its size and figures as the report words them, or for a failed sheet the
// failure's message.
std::string SheetHoverText(const ChartSheet& sheet);

// The pooled line's text: "Lisanza media: " + the figure + " mVoK", as the
// report's closing line.
std::string PooledText(Extended density);

// A bar of the distribution: "Da 40 a 50 mVoK: 12 fogli" ("1 foglio").
std::string BinText(Extended lower, Extended upper, std::int32_t count);

// The name a document is shown by under its pages: the file's name without
// its folders, control bytes as "?".
std::string DocumentName(const std::string& path);

} // namespace tavo::chart
