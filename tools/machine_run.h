#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "measure/sheet_margins.h"
#include "measure/sheet_ref.h"
#include "measure/threshold_rule.h"
#include "tools/sheet_record.h"

namespace tavo::report {

struct MachineOutcome {
    std::int32_t failed = 0;               // sheets that failed
    std::optional<PooledFigures> pooled;   // none when no sheet was measured
    std::string threshold; // the rule as the nameplate names it (ThresholdRuleText)
    std::string margins;   // likewise the margins (SheetMarginsText)
};

// Measures every sheet in order, several ahead on a pool of threads, and hands
// each sheet's record to the sink as soon as it is complete. A sheet that fails
// is recorded with its message, told to onFailure, and left out of the pooled
// figures; the run goes on. Throws what the sink throws.
// Under the pure-black rule, a sheet that looks like a grey scan gets a note
// (grey_note.h), told to onNote as its record goes out. Under otsu-pooled the
// threshold needs every sheet's histogram: the records go out once all the
// sheets are read. Under margins each sheet is measured inside them, its
// record keeping the region.
MachineOutcome RunMachineForm(const std::vector<SheetRef>& sheets, const std::string& code,
                              const ThresholdRule& rule, RecordSink& sink,
                              const std::function<void(const SheetRecord&)>& onFailure,
                              const std::function<void(const SheetRecord&)>& onNote = {},
                              const SheetMargins& margins = {});

} // namespace tavo::report
