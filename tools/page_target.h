#pragma once

#include <string>
#include <vector>

#include "tools/command_line.h"

namespace tavo::report {

// Throws UsageError when the page of --html or the chart of --chart would be
// written over what the run reads or writes: the file of a sheet or of a
// list, the file standard output goes to (unless the file is written into
// standard output itself, as /dev/stdout is, after the report), or a picture
// (the slip of "--html *.png", which makes the first picture the page); or
// when the two name one file. Files are told apart by device and inode, so a
// link or another name of the same file counts too.
// sheets: the paths of the command line and of the lists, in order.
void RejectPageOverInput(const Options& options, const std::vector<std::string>& sheets);

} // namespace tavo::report
