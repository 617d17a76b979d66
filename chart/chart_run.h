#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "measure/sheet.h"
#include "measure/sheet_ref.h"
#include "measure/text/extended.h"

namespace tavo::chart {

// One sheet of a run as the chart shows it: what the report says of it.
struct ChartSheet {
    std::int32_t number = 0; // the list's number, 1, 2, ...
    SheetRef sheet;          // the file (the file system's bytes) and, in a document, the page
    // A measured sheet: its size and figures. A failed one has no figures and
    // the failure's message as the error box shows it ("Bitmap image is not
    // valid."); its size is 0 unless it was known before the failure.
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::optional<SheetFigures> figures;
    std::string error;
};

// What a run gives the chart: every sheet in list order, and the lisanza
// pooled over the sheets measured (none when no sheet was measured).
struct ChartRun {
    std::vector<ChartSheet> sheets;
    std::optional<Extended> pooledDensity; // mVoK
};

} // namespace tavo::chart
