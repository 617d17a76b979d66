#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "measure/sheet_margins.h"
#include "measure/threshold_rule.h"

namespace tavo::report {

enum class OutputForm { Text, Csv, Tsv, Json };

// A list of sheets to read: a file of paths, or "-" for standard input.
struct SheetListSource {
    std::string file;
    bool nulSeparated = false;
};

struct Options {
    enum class Action { Run, Help, Version };
    Action action = Action::Run;
    std::string code = "0";
    std::string htmlPage;
    std::string chartFile; // --chart: the chart of the run as SVG; empty: none
    OutputForm form = OutputForm::Text;
    // --threshold: none when not given (pure black, every output as it was).
    std::optional<ThresholdRule> threshold;
    // --margins: none when not given (the whole sheet, every output as it was).
    std::optional<SheetMargins> margins;
    std::vector<std::string> sheets;       // as given on the command line
    std::vector<SheetListSource> lists;    // --files-from, in order
};

// A command line that cannot be run; what() is the one line that says why,
// without the program's name.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& problem) : std::runtime_error(problem) {}
};

// The sheet code that a word names, in any case ("q10" is "Q10"), written as
// the window writes it; nothing when it names none.
std::optional<std::string> SheetCodeNamed(const std::string& word);

// Reads the words after the program's name. Throws UsageError.
Options ParseCommandLine(const std::vector<std::string>& words);

std::string HelpText();
// "lisanza-report 1.2", then the versions of Qt and libjpeg-turbo in use, a line each.
std::string VersionText();

} // namespace tavo::report
