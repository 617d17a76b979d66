/*
 * Refuses a run whose page or chart would overwrite something that the run reads or writes. Each
 * of the two targets passes through the same checks, and then they are compared with each other. A
 * refusal leaves as a UsageError whose text names the option, the path and what would be lost.
 */
#include "tools/page_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "measure/sheet_kind.h"
#include "measure/text/printable_path.h"
#include "output/line_file.h"

namespace tavo::report {

namespace {

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// stat follows symbolic links, so a link gets the identity of the file it leads to. A path that
// cannot be examined gives no id.
std::optional<FileId> IdOfPath(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileId{status.st_dev, status.st_ino};
}

std::optional<FileId> IdOfDescriptor(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return std::nullopt;
    return FileId{status.st_dev, status.st_ino};
}

} // namespace

namespace {

// One file that the run writes once the report is out: its option, its path
// and what it is called in a message ("page", "chart").
struct Target {
    const char* option;
    // A reference, not a copy: the string must outlive the Target, as the members of Options do
    // here.
    const std::string& path;
    const char* what;
};

void RejectTargetOverInput(const Target& target, const Options& options,
                           const std::vector<std::string>& sheets)
{
    if (target.path.empty())
        return;
    // Only a regular file that is there already can be one of the others.
    struct stat status {};
    // Returning here skips the picture check at the end too, so a picture name that does not exist
    // yet is accepted.
    if (::stat(target.path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    const FileId written{status.st_dev, status.st_ino};
    const std::string what = target.what;
    const std::string named =
        std::string(target.option) + " " + PrintablePath(target.path) + " names ";
    const std::string replaced = "; the " + what + " would replace it";

    // An empty id never equals written, so a sheet that cannot be examined is passed over.
    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (IdOfPath(sheets[i]) == written)
            throw UsageError(named + "sheet " + std::to_string(i + 1) + " (" +
                             PrintablePath(sheets[i]) + ")" + replaced);
    for (const SheetListSource& list : options.lists) {
        const bool standardInput = list.file == "-";
        // "-" has no path to examine, so its identity comes from the descriptor: with "<
        // names.txt", a page named names.txt is caught.
        if ((standardInput ? IdOfDescriptor(STDIN_FILENO) : IdOfPath(list.file)) == written)
            throw UsageError(named + "the list " +
                             (standardInput ? std::string("on standard input")
                                            : PrintablePath(list.file)) +
                             replaced);
    }
    if (IdOfDescriptor(STDOUT_FILENO) == written && SaveReplaces(target.path))
        throw UsageError(named + "the file of standard output; the " + what +
                         " would replace the report");
    // Tested last, so that a picture that is also a sheet of this run is reported with its sheet
    // number.
    if (KindOfPath(target.path) != SheetKind::Unknown)
        throw UsageError(named + "a picture, not a " + what + replaced);
}

} // namespace

void RejectPageOverInput(const Options& options, const std::vector<std::string>& sheets)
{
    RejectTargetOverInput({"--html", options.htmlPage, "page"}, options, sheets);
    RejectTargetOverInput({"--chart", options.chartFile, "chart"}, options, sheets);
    // The page and the chart in one file: one would replace the other.
    if (!options.htmlPage.empty() && !options.chartFile.empty()) {
        const std::optional<FileId> page = IdOfPath(options.htmlPage);
        // Equal strings are compared first because a file not yet written has no id. The test of
        // page keeps two missing files apart: for new a.html and b.svg both ids are empty, and two
        // empty optionals compare equal.
        if (options.htmlPage == options.chartFile ||
            (page && page == IdOfPath(options.chartFile)))
            throw UsageError("--chart " + PrintablePath(options.chartFile) +
                             " names the page of --html; the chart would replace it");
    }
}

} // namespace tavo::report
