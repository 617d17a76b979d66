#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sheet_record.h"
#include "sheet_ref.h"

namespace tavo::report {

struct MachineOutcome {
    std::int32_t failed = 0;               // sheets that failed
    std::optional<PooledFigures> pooled;   // none when no sheet was measured
};

// Measures every sheet in order, several ahead on a pool of threads, and hands
// each sheet's record to the sink as soon as it is complete. A sheet that fails
// is recorded with its message, told to onFailure, and left out of the pooled
// figures; the run goes on. Throws what the sink throws.
MachineOutcome RunMachineForm(const std::vector<SheetRef>& sheets, const std::string& code,
                              RecordSink& sink,
                              const std::function<void(const SheetRecord&)>& onFailure);

} // namespace tavo::report
