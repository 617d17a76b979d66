#include "page_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "line_file.h"
#include "printable_path.h"
#include "sheet_kind.h"

namespace tavo::report {

namespace {

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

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

void RejectPageOverInput(const Options& options, const std::vector<std::string>& sheets)
{
    if (options.htmlPage.empty())
        return;
    // Only a regular file that is there already can be one of the others.
    struct stat status {};
    if (::stat(options.htmlPage.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    const FileId page{status.st_dev, status.st_ino};
    const std::string named = "--html " + PrintablePath(options.htmlPage) + " names ";
    const std::string replaced = "; the page would replace it";

    for (std::size_t i = 0; i < sheets.size(); ++i)
        if (IdOfPath(sheets[i]) == page)
            throw UsageError(named + "sheet " + std::to_string(i + 1) + " (" +
                             PrintablePath(sheets[i]) + ")" + replaced);
    for (const SheetListSource& list : options.lists) {
        const bool standardInput = list.file == "-";
        if ((standardInput ? IdOfDescriptor(STDIN_FILENO) : IdOfPath(list.file)) == page)
            throw UsageError(named + "the list " +
                             (standardInput ? std::string("on standard input")
                                            : PrintablePath(list.file)) +
                             replaced);
    }
    if (IdOfDescriptor(STDOUT_FILENO) == page && SaveReplaces(options.htmlPage))
        throw UsageError(named + "the file of standard output; the page would replace the report");
    if (KindOfPath(options.htmlPage) != SheetKind::Unknown)
        throw UsageError(named + "a picture, not a page" + replaced);
}

} // namespace tavo::report
