#pragma once

#include <cstdio>
#include <memory>

#include "command_line.h"
#include "sheet_record.h"

namespace tavo::report {

// The writer of a machine form (csv, tsv or json) onto out. Numbers are written
// with a "." decimal point and the report's 15 significant digits, whatever the
// locale; lines end in LF.
std::unique_ptr<RecordSink> MakeRecordSink(OutputForm form, std::FILE* out);

} // namespace tavo::report
