#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chart/chart_run.h"
#include "measure/run/calculation.h"
#include "measure/sheet_ref.h"

namespace tavo::report {

// The report of "Calcola", line by line onto standard output with CR LF, so that
// a failure leaves there whatever the run had written. The run stops at the
// first sheet that fails; its message goes to standard error.
// Gives the result of a completed run, none after a failure. With chart, a
// completed run leaves there its sheets and pooled lisanza (for --chart).
// Under the pure-black rule a sheet that looks like a grey scan gets a note on
// standard error (grey_note.h); the report keeps its bytes. Under margins each
// sheet is measured inside them.
std::optional<CalculationResult> RunTextForm(const std::vector<SheetRef>& sheets,
                                             const std::string& code,
                                             const ThresholdRule& rule = {},
                                             chart::ChartRun* chart = nullptr,
                                             const SheetMargins& margins = {});

} // namespace tavo::report
