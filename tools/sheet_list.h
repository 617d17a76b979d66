#pragma once

#include <string>
#include <vector>

#include "tools/command_line.h"

namespace tavo::report {

// The paths of a list, as the file system's bytes, in order; empty entries are
// skipped. Throws UsageError when the list cannot be read.
std::vector<std::string> ReadSheetList(const SheetListSource& source);

// The sheets of the command line, then those of each list.
std::vector<std::string> AllSheets(const Options& options);

// Throws UsageError naming the first sheet that is a folder: folders are not
// searched for sheets.
void RejectFolders(const std::vector<std::string>& sheets);

} // namespace tavo::report
