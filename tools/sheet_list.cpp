#include "tools/sheet_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "measure/text/printable_path.h"

namespace tavo::report {

namespace {

// The whole of what the descriptor gives; false on a read error.
bool ReadAll(int fd, std::string& bytes)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.append(buffer, std::size_t(got));
    }
}

} // namespace

std::vector<std::string> ReadSheetList(const SheetListSource& source)
{
    const bool standardInput = source.file == "-";
    const int fd =
        standardInput ? STDIN_FILENO : ::open(source.file.c_str(), O_RDONLY | O_CLOEXEC);
    std::string bytes;
    const bool read = fd >= 0 && ReadAll(fd, bytes);
    const int error = errno;
    if (fd >= 0 && !standardInput)
        ::close(fd);
    if (!read)
        throw UsageError("cannot read the list " +
                         (standardInput ? std::string("on standard input")
                                        : PrintablePath(source.file)) +
                         ": " + std::strerror(error));

    const std::string listName =
        standardInput ? std::string("on standard input") : PrintablePath(source.file);
    // A list of lines holds no NUL: one that does was written by find -print0.
    if (!source.nulSeparated && bytes.find('\0') != std::string::npos)
        throw UsageError("the list " + listName +
                         " holds NUL bytes; give -0 to read names that end in a NUL");

    const char end = source.nulSeparated ? '\0' : '\n';
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t stop = bytes.find(end, start);
        if (stop == std::string::npos)
            stop = bytes.size();
        std::size_t nameEnd = stop;
        // A line of a list written on Windows ends in CR LF: the CR is no part
        // of the name (a name that really ends in CR comes through -0).
        if (!source.nulSeparated && nameEnd > start && bytes[nameEnd - 1] == '\r')
            --nameEnd;
        if (nameEnd > start)
            paths.push_back(bytes.substr(start, nameEnd - start));
        start = stop + 1;
    }
    return paths;
}

std::vector<std::string> AllSheets(const Options& options)
{
    std::vector<std::string> sheets = options.sheets;
    for (const SheetListSource& list : options.lists) {
        std::vector<std::string> listed = ReadSheetList(list);
        sheets.insert(sheets.end(), std::make_move_iterator(listed.begin()),
                      std::make_move_iterator(listed.end()));
    }
    return sheets;
}

void RejectFolders(const std::vector<std::string>& sheets)
{
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        struct stat status {};
        if (::stat(sheets[i].c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            throw UsageError("sheet " + std::to_string(i + 1) + " (" + PrintablePath(sheets[i]) +
                             ") is a folder, not a sheet; name the sheets inside it");
    }
}

} // namespace tavo::report
