// lisanza-report's command line: usage errors, --help, --version, the lists of
// --files-from, and the messages that name the sheet.

#include <gtest/gtest.h>

#include <QtGlobal>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "measure/formats/jpeg/jpeg_reader.h"
#include "testing/report_folder.h"

namespace {

using tavo::testing::ReportOutcome;

// Drives the lisanza-report program from outside and compares its exit status, standard output and
// standard error with exact text. A test first writes small sheets and lists into the fixture's
// folder dir_, then starts the tool through Run, or through RunReport where it needs a shell
// command before the tool or a chosen file for standard output. Paths in the expected messages are
// built from the same strings that are passed as arguments, so they hold wherever dir_ lies. Files
// stay in dir_ between the runs of one test, so the order of writing, running and reading back
// matters.
class ReportOptions : public tavo::testing::ReportFolder {};

// A command line that cannot be run: one line on standard error, nothing on
// standard output, status 2.
TEST_F(ReportOptions, BadCommandLinesGetOneLineAndStatusTwo)
{
    const std::string a = Sheet("a.bmp", 2, 2, 1);
    // Two line ends and no path: the list can be read but yields no sheet, which has its own
    // message, apart from the one for a command line that names nothing.
    const std::string empty = File("empty.list", "\n\n");
    // The NULs are added as chars; a "\0" literal would be taken as an empty C string and add
    // nothing.
    const std::string nuls = File("nul.list", a + '\0' + a + '\0');
    // Used in two ways: as a list, where reading it fails, and as a sheet after a good one, where
    // the message counts it as sheet 2.
    const std::string folder = dir_.string();
    const std::string missing = (dir_ / "nope.list").string();
    const struct {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{}, "no sheet given; see lisanza-report --help"},
        {{"--bogus", a}, "unknown option --bogus; see lisanza-report --help"},
        {{"-x", a}, "unknown option -x; see lisanza-report --help"},
        {{"--codes=Q10", a}, "unknown option --codes; see lisanza-report --help"},
        {{a, "--code"}, "--code needs a value; see lisanza-report --help"},
        {{a, "--format"}, "--format needs a value; see lisanza-report --help"},
        {{"--files-from"}, "--files-from needs a value; see lisanza-report --help"},
        {{"--code", "q11", a}, "--code takes one of 0, Q10, Q4, Q5, R10, Z, not \"q11\""},
        {{"--code=Q10 ", a}, "--code takes one of 0, Q10, Q4, Q5, R10, Z, not \"Q10 \""},
        {{"--code=", a}, "--code takes one of 0, Q10, Q4, Q5, R10, Z, not \"\""},
        {{"--format", "xml", a}, "--format takes text, csv, tsv or json, not \"xml\""},
        {{"--format=CSV", a}, "--format takes text, csv, tsv or json, not \"CSV\""},
        {{"--html", "", a}, "--html needs a file name"},
        {{"--files-from", ""}, "--files-from needs a file name, or - for standard input"},
        {{"--files-from", missing}, "cannot read the list " + missing +
                                        ": No such file or directory"},
        {{"--files-from", folder}, "cannot read the list " + folder + ": Is a directory"},
        {{"--files-from", empty}, "no sheet given; the lists hold no path"},
        {{"-0", a}, "-0 goes with --files-from"},
        {{"--files-from", nuls}, "the list " + nuls +
                                     " holds NUL bytes; give -0 to read names that end in a NUL"},
        {{a, folder}, "sheet 2 (" + folder + ") is a folder, not a sheet; "
                      "name the sheets inside it"},
    };
    // Brackets make empty words and trailing spaces visible in a failure: {"--html", "", a} is
    // traced as "[--html] [] [...a.bmp] ".
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& word : c.words)
            shown += "[" + word + "] ";
        SCOPED_TRACE(shown);
        const ReportOutcome outcome = Run(c.words);
        tavo::testing::ExpectUsageError(outcome, c.message);
    }
}

// Either form of the option, the code in any case; the page and the machine
// forms write it as the window does.
TEST_F(ReportOptions, TakesEachOfTheSixCodesInEitherSpelling)
{
    const std::string a = Sheet("a.bmp", 2, 2, 1);
    // The first member is the spelling expected in the output, the second the one typed: the row
    // {"Q10", "q10"} asks that q10 be written as Q10.
    const struct {
        const char* code;
        const char* typed;
    } codes[] = {{"0", "0"},     {"Q10", "Q10"}, {"Q10", "q10"}, {"Q4", "q4"},
                 {"Q5", "Q5"},   {"R10", "r10"}, {"Z", "z"},     {"Z", "Z"}};
    for (const auto& [code, typed] : codes) {
        SCOPED_TRACE(typed);
        const std::string page = (dir_ / "page.htm").string();
        const ReportOutcome json = Run({"--format", "json", "--code", typed, a});
        EXPECT_EQ(json.status, 0) << json.err;
        // The quotes belong to the needle: they fix both ends of the code and show that even 0 is
        // written as a JSON string, not as a number.
        EXPECT_NE(json.out.find("\"code\": \"" + std::string(code) + "\""), std::string::npos);
        // The same request twice, once with option and value as two words and once joined by "=",
        // for --code and --html alike.
        for (const std::vector<std::string>& words :
             {std::vector<std::string>{"--code", typed, "--html", page, a},
              std::vector<std::string>{"--code=" + std::string(typed), "--html=" + page, a}}) {
            const ReportOutcome outcome = Run(words);
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            // The ">" before the code ties it to the start of the element's text, so that for code
            // 0 a text such as "10" would not match.
            EXPECT_NE(tavo::testing::ReadAll(page).find(">" + std::string(code) + "</span>"),
                      std::string::npos);
        }
    }
}

// An unknown option after --version must not turn the run into a usage error: the versions are
// printed and the status is 0.
TEST_F(ReportOptions, HelpAndVersionPrintAndExit)
{
    const ReportOutcome version = Run({"--version", "--bogus"});
    EXPECT_EQ(version.status, 0);
    // The tool's own 1.2 is written out and must change with the program's version. The Qt and
    // JPEG lines are asked of the libraries in the test's own process, so they match only while
    // test and tool run with the same ones.
    EXPECT_EQ(version.out, std::string("lisanza-report 1.2\nQt ") + qVersion() + "\n"
                               + tavo::jpeg::JpegLibraryVersion() + "\n");
    EXPECT_EQ(version.err, "");

    for (const char* help : {"--help", "-h"}) {
        const ReportOutcome outcome = Run({help});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        // The words looked for below keep the spacing of the help's columns. It tells equal keys
        // apart: "  0    a sheet without ruling" is the code 0, "  0  every sheet" the exit status
        // 0. Realigning those columns breaks the match.
        EXPECT_TRUE(outcome.out.starts_with("usage: lisanza-report ")) << outcome.out;
        // Every option, code, form and exit status is explained.
        for (const char* word :
             {"--code", "--format", "--files-from", "-0, --null", "--html", "--help",
              "--version", "  0    a sheet without ruling", "Q10  squares of 1 cm",
              "Q4   squares of 0.4 cm", "Q5   squares of 0.5 cm", "R10  lines 1 cm apart",
              "Z    any other kind of paper", "  text  ", "  csv   ", "  tsv   ", "  json  ",
              "  0  every sheet", "  1  a sheet failed", "  2  the command line is wrong"})
            EXPECT_NE(outcome.out.find(word), std::string::npos) << word;
    }
}

// Sheets named on the command line come first, then those of each list; a
// line list skips empty lines, a NUL list takes names with any byte.
TEST_F(ReportOptions, ListsAddTheirSheetsInOrder)
{
    const std::string a = Sheet("a.bmp", 2, 2, 1);
    const std::string b = Sheet("b.bmp", 4, 1, 0);
    // A line end inside the name: a line list would split it in two, so only the NUL list can
    // carry it.
    const std::string odd = Sheet("new\nline.bmp", 1, 1, 1);
    // Holds b, an empty line, a, and b again with no line end after it. The repeated path must
    // stay a sheet of its own, and the unfinished last line must count.
    const std::string lines = File("lines.list", b + "\n\n" + a + "\n" + b);
    const std::string nuls = File("nul.list", odd + '\0' + a + '\0');

    // Collects the names in report order, each followed by "|". A name starts 11 characters after
    // the match, the length of "Nome file: ", and runs to the CR of the report's CR LF, so "Nome
    // file: x.bmp\r\n" gives "x.bmp|".
    const auto sheetLines = [](const std::string& report) {
        std::string names;
        for (std::size_t at = report.find("Nome file: "); at != std::string::npos;
             at = report.find("Nome file: ", at + 1))
            names += report.substr(at + 11, report.find('\r', at) - at - 11) + "|";
        return names;
    };
    const ReportOutcome fromLines = Run({a, "--files-from", lines});
    EXPECT_EQ(fromLines.status, 0) << fromLines.err;
    EXPECT_EQ(sheetLines(fromLines.out), a + "|" + b + "|" + a + "|" + b + "|");
    // One sheet from the command line and three from the list: repeated files are counted again.
    EXPECT_NE(fromLines.out.find("N. di files processati: 4\r\n"), std::string::npos);

    // The -0 stands between the two lists and holds for both, also for the one named before it.
    // The same list given twice is read twice, hence four names.
    const ReportOutcome fromNuls = Run({"--files-from", nuls, "-0", "--files-from", nuls});
    EXPECT_EQ(fromNuls.status, 0) << fromNuls.err;
    // The text report shows the line end in the name as "?", which keeps the name on one line.
    const std::string shownOdd = (dir_ / "new?line.bmp").string();
    EXPECT_EQ(sheetLines(fromNuls.out), shownOdd + "|" + a + "|" + shownOdd + "|" + a + "|");

    // The shell's exec puts the list on standard input before the tool starts, and the tool
    // inherits it. No sheet is named on the command line, so the three names come from the list
    // alone.
    const ReportOutcome fromInput = tavo::testing::RunReport(
        LISANZA_REPORT, "LC_ALL=C", {"--files-from", "-"}, dir_, "exec <'" + lines + "';");
    EXPECT_EQ(fromInput.status, 0) << fromInput.err;
    EXPECT_EQ(sheetLines(fromInput.out), b + "|" + a + "|" + b + "|");
}

// A list written on Windows ends its lines in CR LF: the CR is no part of a
// name, while a name that really ends in CR still comes through -0.
TEST_F(ReportOptions, ListsWithWindowsLineEnds)
{
    const std::string a = Sheet("a.bmp", 2, 2, 1);
    const std::string b = Sheet("b.bmp", 4, 1, 0);
    const std::string cr = Sheet("c.bmp\r", 1, 1, 1);
    // Covers three ends: CR LF after a name, a line of nothing but CR LF, which counts as empty,
    // and a last name followed by a lone CR.
    const std::string windows = File("windows.list", a + "\r\n" + b + "\r\n\r\n" + a + "\r");
    const std::string nuls = File("cr.list", cr + '\0' + a + '\0');

    const ReportOutcome fromWindows = Run({"--format", "csv", "--files-from", windows});
    EXPECT_EQ(fromWindows.status, 0) << fromWindows.err;
    // The needle runs record, number, path, empty page, width, height. The comma straight after
    // the path is what proves that no CR stayed on the name.
    EXPECT_NE(fromWindows.out.find("sheet,1," + a + ",,2,2,"), std::string::npos)
        << fromWindows.out;
    EXPECT_NE(fromWindows.out.find("sheet,2," + b + ",,4,1,"), std::string::npos);
    EXPECT_NE(fromWindows.out.find("sheet,3," + a + ",,2,2,"), std::string::npos);
    // Three sheets, not four: the empty line took no number.
    EXPECT_NE(fromWindows.out.find("pooled,3,"), std::string::npos);

    // Its extension is "bmp" and a CR, which no reader takes; the name is kept whole.
    const ReportOutcome fromNuls = Run({"--format", "csv", "-0", "--files-from", nuls});
    // The first sheet fails and sets status 1, yet the second is still measured in csv form.
    EXPECT_EQ(fromNuls.status, 1);
    // In csv the CR is kept as it is and the field is quoted; in the message on standard error it
    // becomes "?", both in the path and in the extension.
    EXPECT_NE(fromNuls.out.find("sheet,1,\"" + cr + "\",,"), std::string::npos) << fromNuls.out;
    EXPECT_NE(fromNuls.out.find("sheet,2," + a + ",,2,2,"), std::string::npos) << fromNuls.out;
    EXPECT_EQ(fromNuls.err, "lisanza-report: sheet 1 (" + (dir_ / "c.bmp?").string() +
                                "): Unknown picture file extension (.bmp?)\n");
}

// Each message begins with the program's name and, unless it names the sheet
// itself, says which sheet; after that comes the message that the error box
// of the window shows.
TEST_F(ReportOptions, MessagesNameTheProgramAndTheSheet)
{
    const std::string a = Sheet("a.bmp", 2, 2, 1);
    const std::string notBitmap = File("b.bmp", "XX-not-a-bitmap");
    // Starts with the right "BM" but is 10 bytes long, less than the 14 of a BMP file header, so
    // reading it runs out of bytes instead of finding a wrong signature.
    const std::string cut = File("c.bmp", "BMxxxxxxxx");
    // Empty, so the message can only come from the extension.
    const std::string gif = File("d.gif", "");
    const std::string missing = (dir_ / "e.bmp").string();
    // The length is given because the literal holds NULs, at which a plain conversion would stop:
    // 8 bytes of signature, 4 of chunk length and 4 of "IHDR" make 16.
    const std::string pngAsTiff = File("f.tif", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    // The extension in capitals must still be understood as PNG, as the expected "not a PNG"
    // shows; j.JPG does the same for JPEG.
    const std::string bmpAsPng = File("g.PNG", "BM\x3a\0\0\0");
    // The big-endian TIFF mark. The BigTIFF in i.png is little-endian and has "+" (43) in place of
    // "*" (42); both must be reported as plain TIFF.
    const std::string tiffAsBmp = File("h.bmp", std::string("MM\0*\0\0\0\x08", 8));
    const std::string bigTiffAsPng = File("i.png", std::string("II+\0\x08\0\0\0", 8));
    const std::string pdfAsJpeg = File("j.JPG", "%PDF-1.4\n");
    const std::string jpegAsPdf = File("k.pdf", "\xFF\xD8\xFF\xE0");
    const struct {
        std::string sheet;
        std::string message;
    } cases[] = {
        {notBitmap, "sheet 2 (" + notBitmap + "): Bitmap image is not valid."},
        {cut, "sheet 2 (" + cut + "): Stream read error."},
        {gif, "sheet 2 (" + gif + "): Unknown picture file extension (.gif)"},
        {missing, "Cannot open file " + missing + "."},
        // A file whose first bytes are another kind of picture than its name says.
        {pngAsTiff, "sheet 2 (" + pngAsTiff + "): the file holds a PNG picture, not a TIFF."},
        {bmpAsPng, "sheet 2 (" + bmpAsPng + "): the file holds a BMP picture, not a PNG."},
        {tiffAsBmp, "sheet 2 (" + tiffAsBmp + "): the file holds a TIFF picture, not a BMP."},
        {bigTiffAsPng, "sheet 2 (" + bigTiffAsPng + "): the file holds a TIFF picture, not a PNG."},
        {pdfAsJpeg, "sheet 2 (" + pdfAsJpeg + "): the file holds a PDF picture, not a JPEG."},
        {jpegAsPdf, "sheet 2 (" + jpegAsPdf + "): the file holds a JPEG picture, not a PDF."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        // The bad sheet stands between two good ones, so its number is 2. Standard error is
        // compared whole: exactly one message, with nothing added for the sheets around it.
        const ReportOutcome text = Run({a, c.sheet, a});
        EXPECT_EQ(text.status, 1);
        EXPECT_EQ(text.err, "lisanza-report: " + c.message + "\n");
        const ReportOutcome csv = Run({"--format", "csv", a, c.sheet, a});
        EXPECT_EQ(csv.status, 1);
        EXPECT_EQ(csv.err, "lisanza-report: " + c.message + "\n");
    }
}

// A page that would be written over a file the run reads (a sheet, by any of
// its names, or a list) or over the report on standard output, or over a
// picture (the slip of "--html *.bmp"), is a usage error that names it, and
// nothing is written anywhere.
TEST_F(ReportOptions, APageOverWhatTheRunReadsOrWritesIsAUsageError)
{
    namespace fs = std::filesystem;
    const std::string a = Sheet("a.bmp", 2, 2, 1);
    const std::string b = Sheet("b.bmp", 4, 1, 0);
    const std::string c = Sheet("c.bmp", 1, 1, 1);
    const std::string list = File("sheets.list", a + "\n" + b + "\n");
    // A second name of b.bmp's own file. Its extension is no picture's and its path differs from
    // b's, so only comparing the files themselves can find the clash.
    const std::string hardLink = (dir_ / "hard.htm").string();
    fs::create_hard_link(b, hardLink);
    const std::string softLink = (dir_ / "soft.htm").string();
    // The target is relative and is resolved from the link's folder, dir_, not from the working
    // directory.
    fs::create_symlink("c.bmp", softLink);
    const std::string report = File("report.txt", "the old report\r\n");
    const std::string html = " names ";
    const auto replaced = [](const std::string& what) {
        return what + "; the page would replace it";
    };
    // The expected words also fix which reason is given. With a.bmp among the sheets read, the
    // message names the sheet; when the run reads only b and c, the same page is refused as a
    // picture. In the soft link's row c is sheet 2 although it is typed after the list, since
    // sheets of the command line are numbered before those of lists.
    const struct {
        std::vector<std::string> words;
        std::string before; // shell commands before the tool
        std::string output; // where standard output goes; empty: the folder's "out"
        std::string message;
    } cases[] = {
        {{"--html", a, a}, "", "", replaced("--html " + a + html + "sheet 1 (" + a + ")")},
        {{"--format", "csv", "--html", a, b, a}, "", "",
         replaced("--html " + a + html + "sheet 2 (" + a + ")")},
        {{"--html", hardLink, a, b}, "", "",
         replaced("--html " + hardLink + html + "sheet 2 (" + b + ")")},
        {{"--html", softLink, a, "--files-from", list, c}, "", "",
         replaced("--html " + softLink + html + "sheet 2 (" + c + ")")},
        {{"--files-from", list, "--html", list}, "", "",
         replaced("--html " + list + html + "the list " + list)},
        {{"--files-from", "-", "--html", list}, "exec <'" + list + "';", "",
         replaced("--html " + list + html + "the list on standard input")},
        {{"--html", report, a}, "", report,
         "--html " + report + html + "the file of standard output; "
                                     "the page would replace the report"},
        {{"--format", "csv", "--html", a, b, c}, "", "",
         replaced("--html " + a + html + "a picture, not a page")},
        {{"--html=" + (dir_ / "B.BMP").string(), a}, "", "",
         replaced("--html " + (dir_ / "B.BMP").string() + html + "a picture, not a page")},
    };
    // Must exist before the snapshot below is taken. It is a separate file beside b.bmp, so dir_
    // has to lie on a file system that tells capitals from small letters.
    fs::copy_file(b, dir_ / "B.BMP");

    // Maps each file name in dir_ to its bytes. A symbolic link is recorded as "-> target" and not
    // followed, so a link replaced by a page would show up. "out" and "err" are left out because
    // the runs themselves rewrite them.
    const auto contents = [this] {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_))
            if (entry.path().filename() != "err" && entry.path().filename() != "out")
                files[entry.path().filename().string()] =
                    fs::is_symlink(entry.symlink_status())
                        ? "-> " + fs::read_symlink(entry.path()).string()
                        : tavo::testing::ReadAll(entry.path());
        return files;
    };
    // The state that each refused run must leave behind. It is not the row's c.before, which holds
    // shell text.
    const std::map<std::string, std::string> before = contents();
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& word : c.words)
            shown += "[" + word + "] ";
        SCOPED_TRACE(shown);
        const ReportOutcome outcome = tavo::testing::RunReport(
            LISANZA_REPORT, "LC_ALL=C", c.words, dir_, c.before, c.output);
        tavo::testing::ExpectUsageError(outcome, c.message);
        // Starts from the snapshot again for each row. Where standard output goes to report.txt,
        // the shell empties that file before the tool starts, so "" is expected there even though
        // the tool refuses to run.
        std::map<std::string, std::string> expected = before;
        if (!c.output.empty())
            expected[fs::path(c.output).filename().string()] = ""; // emptied by the shell
        // Comparing whole maps catches a changed file as well as a new or a vanished one.
        EXPECT_EQ(contents(), expected);
        // Puts back the text that the shell may have emptied; otherwise the rows after the
        // report's would differ from the snapshot.
        tavo::testing::WriteFile(report, before.at("report.txt"));
    }

    // The page may still follow the report into standard output's file, and
    // a page of a new name is written.
    const std::string page = (dir_ / "page.htm").string();
    // Standard output goes to the same report file that was refused by name above, but here the
    // page is addressed as /dev/stdout, which is allowed.
    const ReportOutcome intoOutput = tavo::testing::RunReport(
        LISANZA_REPORT, "LC_ALL=C", {"--html", "/dev/stdout", a}, dir_, "", report);
    EXPECT_EQ(intoOutput.status, 0) << intoOutput.err;
    EXPECT_NE(tavo::testing::ReadAll(report).find("<!DOCTYPE"), std::string::npos);
    const ReportOutcome newPage = Run({"--html", page, "--files-from", list});
    EXPECT_EQ(newPage.status, 0) << newPage.err;
    EXPECT_NE(tavo::testing::ReadAll(page).find("<!DOCTYPE"), std::string::npos);
}

} // namespace
