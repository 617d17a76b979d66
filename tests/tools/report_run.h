#pragma once

// Running lisanza-report from a test, and reading back what it did.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tavo::testing {

struct ReportOutcome {
    int status = -1; // the exit status, -1 when it did not exit
    std::string out;
    std::string err;
};

inline std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Runs program under LC_ALL=locale with the words, each quoted for the shell;
// its standard output and error go through the files "out" and "err" in dir.
inline ReportOutcome RunReport(const std::filesystem::path& program, const std::string& locale,
                               const std::vector<std::string>& words,
                               const std::filesystem::path& dir)
{
    std::string command = "LC_ALL=" + locale + " '" + program.string() + "'";
    for (const std::string& word : words)
        command += " '" + word + "'";
    command += " >'" + (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    ReportOutcome outcome;
    const int raw = std::system(command.c_str());
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = ReadAll(dir / "out");
    outcome.err = ReadAll(dir / "err");
    return outcome;
}

} // namespace tavo::testing
