#pragma once

#include <string>
#include <vector>

namespace tavo {

// What the program's command line asks for: `tavo [FILE]...`.
struct CommandLine {
    enum class Request {
        Start,   // open the window with the files on the list
        Help,    // print the help and end
        Version, // print the version and end
        Mistake, // print the mistake and end with status 2
    };
    Request request = Request::Start;
    std::vector<std::string> files; // in order, as the file system's bytes
    std::string mistake;            // what was wrong (Mistake only)
};

// Whether Qt has already taken its own options out of the arguments.
enum class QtOptions { Taken, StillThere };

// Reads the arguments after the program's name. "--help" (or "-h") and
// "--version" win over anything else; "--" makes the rest files even when they
// start with "-"; any other word starting with "-" (but "-" itself) is a
// mistake. Qt takes its own options (such as -platform) before this is asked
// for the files. Read before that, a word that names one of Qt's options is
// left for Qt, so that only help, the version and options nobody knows count:
// those are answered before Qt starts, and need no display.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments,
                            QtOptions qt = QtOptions::Taken);

// The texts printed for --help and --version, each ending in a line feed.
std::string HelpText();
std::string VersionText();

} // namespace tavo
