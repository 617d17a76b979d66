#pragma once

#include <cstdio>
#include <memory>
#include <optional>

#include "measure/threshold_rule.h"
#include "tools/command_line.h"
#include "tools/sheet_record.h"

namespace tavo::report {

// The writer of a machine form (csv, tsv or json) onto out. Numbers are written
// with a "." decimal point and the report's 15 significant digits, whatever the
// locale; lines end in LF. Given a threshold rule (the run's, named on the
// command line), five fields follow the others: threshold_rule, threshold,
// ink_pixels, ink_mass and note, and json adds each sheet's luma histogram
// under a rule other than black; without one, the fields are as they always
// were. With regions (the run has margins), four fields come last:
// region_left, region_top, region_width and region_height, the pixels of each
// sheet measured.
std::unique_ptr<RecordSink> MakeRecordSink(OutputForm form, std::FILE* out,
                                           std::optional<ThresholdRule> rule = {},
                                           bool regions = false);

} // namespace tavo::report
