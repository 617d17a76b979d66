/*
 * Sorts the words after the program's name into files, flags and at most one mistake, in a single
 * pass. The request is settled only after that pass, so help or version counts even when it
 * follows an unknown option. Nothing is printed here: the caller gets a CommandLine or a text and
 * acts on it.
 */
#include "app/command_line.h"

#include "measure/product.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tavo {

namespace {

// The options Qt's application objects and their platforms read, each of
// which may be written with one dash or two, and some with "=value".
bool NamesQtOption(std::string_view word)
{
    // The size must match the list: a larger one would add empty names, and "-=x" would then pass
    // as Qt's.
    static constexpr std::array<std::string_view, 38> kNames{
        "platform", "platformpluginpath", "platformtheme", "plugin", "qmljsdebugger",
        "qwindowgeometry", "qwindowicon", "qwindowtitle", "reverse", "session",
        "display", "geometry", "title", "name", "icon", "style", "stylesheet",
        "widgetcount", "testability", "nograb", "dograb", "sync", "visual", "ncols",
        "cmap", "fn", "font", "bg", "background", "fg", "foreground", "btn", "button",
        "im", "inputstyle", "dialogs", "fontengine", "darkmode"};
    // Needs a word with something after its dash, which ReadCommandLine has made sure of:
    // "--style=x" and "-style=x" both end up as "style".
    word.remove_prefix(word.starts_with("--") ? 2 : 1);
    word = word.substr(0, word.find('='));
    return std::find(kNames.begin(), kNames.end(), word) != kNames.end();
}

} // namespace

CommandLine ReadCommandLine(const std::vector<std::string>& arguments, QtOptions qt)
{
    CommandLine line;
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        // An empty word counts as a file, and so does "--help" once "--" has been met.
        if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
            line.files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (qt == QtOptions::StillThere && NamesQtOption(argument)) {
            // A value in a word of its own has no dash: in "-platform offscreen", "offscreen"
            // still lands in files.
            continue; // Qt's, or Qt's mistake to report
        } else if (line.mistake.empty()) {
            line.mistake = "unknown option '" + argument + "'";
        }
    }
    if (help || version) {
        line.request = help ? CommandLine::Request::Help : CommandLine::Request::Version;
        // The mistake is set only with Request::Mistake, so "--bogus --version" gives Version and
        // no mistake.
        line.mistake.clear();
    } else if (!line.mistake.empty()) {
        line.request = CommandLine::Request::Mistake;
    }
    return line;
}

std::string HelpText()
{
    // ReadCommandLine matches these options by hand, so a new one belongs in both places.
    return "Usage: tavo [OPTION]... [FILE]...\n"
           "Measures how densely scanned handwritten sheets are covered with writing.\n"
           "\n"
           "Opens the main window with each FILE (a BMP, TIFF or PNG scan) on the sheet\n"
           "list, in the order given, as \"Aggiungi ...\" adds one file at a time: each\n"
           "page of a multi-page TIFF is a row of its own, and a file that cannot be\n"
           "loaded shows an error while the others are still added.\n"
           "\n"
           "  -h, --help     print this help and exit\n"
           "      --version  print the version and exit\n"
           "      --         take every later argument as a FILE\n"
           "\n"
           "Qt's own options, such as -platform or -style, are understood too.\n"
           "Exit status: 0 when the window closed, 2 on a mistake in the options.\n";
}

std::string VersionText()
{
    return std::string("tavo ") + kVersion + "\n";
}

} // namespace tavo
