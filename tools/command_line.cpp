/*
 * Turns the words into Options in one pass from left to right: sheets are collected, flags noted,
 * and each value is checked by a helper as it is read. Help and version end the pass at once. What
 * depends on the whole line, such as -0 needing a list, is checked after the pass, and every
 * refusal is a UsageError.
 */
#include "tools/command_line.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <string_view>

#include "measure/formats/jpeg/jpeg_reader.h"
#include "measure/product.h"
#include "measure/sheet_codes.h"
#include "measure/text/printable_path.h"

namespace tavo::report {

namespace {

constexpr std::string_view kTryHelp = "; see lisanza-report --help";

OutputForm FormNamed(const std::string& name)
{
    if (name == "text")
        return OutputForm::Text;
    if (name == "csv")
        return OutputForm::Csv;
    if (name == "tsv")
        return OutputForm::Tsv;
    if (name == "json")
        return OutputForm::Json;
    throw UsageError("--format takes text, csv, tsv or json, not \"" + PrintablePath(name) +
                     "\"");
}

// A name that ends in ".svg", in any case, with something before it.
bool NamesSvg(const std::string& name)
{
    constexpr std::string_view kSvg = ".svg";
    // A bare ".svg" is refused too, and the subtraction below can't wrap round.
    if (name.size() <= kSvg.size())
        return false;
    const std::string_view end = std::string_view(name).substr(name.size() - kSvg.size());
    return std::equal(end.begin(), end.end(), kSvg.begin(), [](char a, char b) {
        // Only A to Z are folded, by hand, so the locale has no say; kSvg is lower case already.
        return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
    });
}

} // namespace

std::optional<std::string> SheetCodeNamed(const std::string& word)
{
    const auto sameInAnyCase = [&word](std::string_view code) {
        const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
        // This form of equal compares the lengths too, so "q1" doesn't match "Q10".
        return std::equal(code.begin(), code.end(), word.begin(), word.end(),
                          [&upper](char a, char b) { return upper(a) == upper(b); });
    };
    const auto found = std::find_if(kSheetCodes.begin(), kSheetCodes.end(),
                                    [&](const SheetCode& sheet) { return sameInAnyCase(sheet.code); });
    if (found == kSheetCodes.end())
        return std::nullopt;
    // The table's spelling is returned, not the user's: "q10" gives "Q10".
    return std::string(found->code);
}

Options ParseCommandLine(const std::vector<std::string>& words)
{
    Options options;
    bool nulSeparated = false;
    bool optionsEnded = false;
    // Counted by index because an option may take the following word as its value.
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // An empty word counts as a sheet, which also keeps word[0] from being read on it; so does
        // a lone "-", which means standard input only as the value of --files-from.
        if (optionsEnded || word.empty() || word[0] != '-' || word == "-") {
            options.sheets.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // Later words are never looked at and a sheet isn't required, but an error in an earlier
        // word has already been thrown.
        if (word == "-h" || word == "--help") {
            options.action = Options::Action::Help;
            return options;
        }
        if (word == "--version") {
            options.action = Options::Action::Version;
            return options;
        }
        if (word == "-0" || word == "--null") {
            nulSeparated = true;
            continue;
        }

        // An option with a value: "--name VALUE" or "--name=VALUE".
        const std::size_t equals = word.find('=');
        // The split is at the first "=", so "--html=a=b.html" keeps "a=b.html" as its value.
        // Without one, substr takes the whole word.
        const std::string name = word.substr(0, equals);
        // Checked before a value is taken, so a mistyped last option is called unknown, not short
        // of a value. A new option has to be added here and to the chain below, whose last branch
        // takes whatever is left as --files-from.
        if (name != "--code" && name != "--format" && name != "--html" && name != "--chart"
            && name != "--files-from" && name != "--threshold" && name != "--margins")
            throw UsageError("unknown option " + PrintablePath(name) + std::string(kTryHelp));
        std::string value;
        // The next word is taken whatever it looks like: "--html --code" names a page "--code". An
        // empty value after "=" is kept and left to the option's own check.
        if (equals != std::string::npos)
            value = word.substr(equals + 1);
        else if (i + 1 < words.size())
            value = words[++i];
        else
            throw UsageError(name + " needs a value" + std::string(kTryHelp));

        if (name == "--code") {
            const std::optional<std::string> code = SheetCodeNamed(value);
            if (!code)
                throw UsageError("--code takes one of " + SheetCodeList() + ", not \"" +
                                 PrintablePath(value) + "\"");
            // A repeated option replaces the earlier value; only --files-from adds up.
            options.code = *code;
        } else if (name == "--format") {
            options.form = FormNamed(value);
        } else if (name == "--threshold") {
            options.threshold = ThresholdRuleNamed(value);
            if (!options.threshold)
                throw UsageError("--threshold takes black, a number 0 to 255, otsu or "
                                 "otsu-pooled, not \"" + PrintablePath(value) + "\"");
        } else if (name == "--margins") {
            options.margins = SheetMarginsNamed(value);
            if (!options.margins)
                throw UsageError("--margins takes top,right,bottom,left in mm or % (as "
                                 "20,15,20,25mm or 5,5,5,5%; per cent below 100 across and "
                                 "down), not \"" + PrintablePath(value) + "\"");
        } else if (name == "--html") {
            if (value.empty())
                throw UsageError("--html needs a file name");
            options.htmlPage = value;
        } else if (name == "--chart") {
            if (!NamesSvg(value))
                throw UsageError("--chart takes a file name ending in .svg, not \"" +
                                 PrintablePath(value) + "\"");
            options.chartFile = value;
        } else {
            if (value.empty())
                throw UsageError("--files-from needs a file name, or - for standard input");
            options.lists.push_back({value, false});
        }
    }
    // Set after the pass so that -0 covers every list, whether it stood before or after
    // --files-from.
    for (SheetListSource& list : options.lists)
        list.nulSeparated = nulSeparated;
    if (nulSeparated && options.lists.empty())
        throw UsageError("-0 goes with --files-from");
    if (options.sheets.empty() && options.lists.empty())
        throw UsageError("no sheet given" + std::string(kTryHelp));
    return options;
}

std::string VersionText()
{
    // JPEG figures are exact for a given decoder: its version is stated too.
    return std::string("lisanza-report ") + kVersion + "\nQt " + qVersion() + "\n"
        + jpeg::JpegLibraryVersion() + "\n";
}

} // namespace tavo::report
