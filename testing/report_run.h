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

// Runs program with the words, each quoted for the shell, after the shell
// commands in before (such as "ulimit -f 2;"), in an environment that holds
// only the variables of environment (such as "LC_ALL=C"). Its standard error goes through the file
// "err" in dir, its standard output through "out" there unless output names
// another file.
inline ReportOutcome RunReport(const std::filesystem::path& program,
                               const std::string& environment,
                               const std::vector<std::string>& words,
                               const std::filesystem::path& dir, const std::string& before = "",
                               const std::string& output = "")
{
    std::string command =
        before + " exec env -i " + environment + " '" + program.string() + "'";
    for (const std::string& word : words)
        command += " '" + word + "'";
    const std::string out = output.empty() ? (dir / "out").string() : output;
    command += " >'" + out + "' 2>'" + (dir / "err").string() + "'";
    ReportOutcome outcome;
    const int raw = std::system(command.c_str());
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = output.empty() ? ReadAll(dir / "out") : "";
    outcome.err = ReadAll(dir / "err");
    return outcome;
}

} // namespace tavo::testing
