// lisanza-report --chart: the SVG that the chart's own code writes for the
// same run, in every output form; a failed sheet a gap in the machine forms;
// the other outputs unchanged; the name checked before anything is written.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "chart/chart_svg.h"
#include "testing/chart_runs.h"
#include "testing/tiff_test_files.h"
#include "testing/report_folder.h"

namespace {

namespace fs = std::filesystem;
using tavo::chart::ChartRun;
using tavo::chart::ChartSvg;
using tavo::chart::testing::Failed;
using tavo::chart::testing::Measured;
using tavo::chart::testing::Pooled;
using tavo::testing::ReportOutcome;

std::vector<bool> FirstBlack(int width, int height, int black)
{
    std::vector<bool> pixels(std::size_t(width * height), false);
    for (int i = 0; i < black; ++i)
        pixels[std::size_t(i)] = true;
    return pixels;
}

class ReportChart : public tavo::testing::ReportFolder {
protected:
    // A file of its own, a document of three pages (the last blank), another
    // file: the run and the chart it gives.
    void WriteSheets()
    {
        a_ = Sheet("a.bmp", 20, 10, 50);
        letter_ = (dir_ / "lettera.tif").string();
        tavo::testing::WriteTiff(letter_, {tavo::testing::G4Page(30, 10, FirstBlack(30, 10, 30)),
                                           tavo::testing::G4Page(30, 10, FirstBlack(30, 10, 90)),
                                           tavo::testing::G4Page(30, 10, FirstBlack(30, 10, 0))});
        b_ = Sheet("b.bmp", 10, 10, 40);
    }
    std::vector<tavo::chart::ChartSheet> MeasuredSheets() const
    {
        return {
            Measured(1, {a_}, 20, 10, 50),
            Measured(2, {letter_, 1, 3}, 30, 10, 30),
            Measured(3, {letter_, 2, 3}, 30, 10, 90),
            Measured(4, {letter_, 3, 3}, 30, 10, 0),
            Measured(5, {b_}, 10, 10, 40),
        };
    }
    std::string Chart() const { return tavo::testing::ReadAll(dir_ / "chart.svg"); }

    std::string a_;
    std::string letter_;
    std::string b_;
};

// Every form writes the chart of what it measured, byte for byte what the
// chart's code writes for that run, and leaves standard output as it is
// without --chart.
TEST_F(ReportChart, EveryFormWritesTheChartOfItsRun)
{
    WriteSheets();
    const std::string expected =
        ChartSvg(Pooled(MeasuredSheets()), tavo::chart::ChartMode::Sheets, false);
    const std::string chart = (dir_ / "chart.svg").string();
    for (const char* form : {"text", "csv", "tsv", "json"}) {
        SCOPED_TRACE(form);
        const std::vector<std::string> sheets = {"--code", "Q5", a_, letter_, b_};
        std::vector<std::string> words = {"--format", form};
        words.insert(words.end(), sheets.begin(), sheets.end());
        const ReportOutcome plain = Run(words);
        ASSERT_EQ(plain.status, 0) << plain.err;
        ASSERT_FALSE(fs::exists(chart));

        words.insert(words.begin(), {"--chart", chart});
        const ReportOutcome charted = Run(words);
        EXPECT_EQ(charted.status, 0) << charted.err;
        EXPECT_EQ(charted.out, plain.out);
        EXPECT_EQ(charted.err, "");
        EXPECT_EQ(Chart(), expected);
        fs::remove(chart);
    }
    // Beside the page of --html, which keeps its bytes.
    const std::string page = (dir_ / "targa.htm").string();
    ASSERT_EQ(Run({"--html", page, a_, letter_, b_}).status, 0);
    const std::string pageBytes = tavo::testing::ReadAll(page);
    const ReportOutcome both = Run({"--html", page, "--chart=" + chart, a_, letter_, b_});
    EXPECT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(tavo::testing::ReadAll(page), pageBytes);
    EXPECT_EQ(Chart(), expected);
}

// A sheet that fails: the machine forms go on and chart it as a gap with its
// message (status 1 still); the text form stops, and writes no chart, as it
// writes no page.
TEST_F(ReportChart, AFailedSheetIsAGapInTheMachineFormsAndNoChartInTheText)
{
    WriteSheets();
    const std::string broken = File("rotta.bmp", "BM not a bitmap at all");
    const std::string chart = (dir_ / "chart.svg").string();
    const std::string prefix = "lisanza-report: sheet 5 (" + broken + "): ";

    const ReportOutcome csv =
        Run({"--format", "csv", "--chart", chart, a_, letter_, broken, b_});
    EXPECT_EQ(csv.status, 1);
    ASSERT_EQ(csv.err.rfind(prefix, 0), 0u) << csv.err;
    const std::string message = csv.err.substr(prefix.size(), csv.err.size() - prefix.size() - 1);
    std::vector<tavo::chart::ChartSheet> sheets = MeasuredSheets();
    sheets.back().number = 6;
    sheets.insert(sheets.begin() + 4, Failed(5, {broken}, message));
    EXPECT_EQ(Chart(), ChartSvg(Pooled(sheets), tavo::chart::ChartMode::Sheets, false));
    fs::remove(chart);

    const ReportOutcome text = Run({"--chart", chart, a_, letter_, broken, b_});
    EXPECT_EQ(text.status, 1);
    EXPECT_FALSE(fs::exists(chart));

    // No sheet measured at all: a chart of gaps, without a pooled line.
    const ReportOutcome none = Run({"--format", "json", "--chart", chart, broken});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(Chart(), ChartSvg(Pooled({Failed(1, {broken}, message)}),
                                tavo::chart::ChartMode::Sheets, false));
}

// A name that does not end in .svg, or that names what the run reads or
// writes (as --html is refused), is a usage error; nothing is written.
TEST_F(ReportChart, AChartNameIsCheckedBeforeTheRun)
{
    const std::string a = Sheet("a.bmp", 2, 2, 1);
    const std::string list = File("sheets.svg", a + "\n");
    const std::string report = File("report.svg", "the old report\r\n");
    const std::string old = File("old.svg", "<svg/>");
    const std::string hardLink = (dir_ / "other.svg").string();
    fs::create_hard_link(list, hardLink);
    const std::string samePage = (dir_ / "same.svg").string();
    fs::create_hard_link(old, samePage);
    const std::string png = (dir_ / "chart.png").string();
    const std::string svg = (dir_ / "chart.svg").string();
    const auto notSvg = [](const std::string& name) {
        return "--chart takes a file name ending in .svg, not \"" + name + "\"";
    };
    const struct {
        std::vector<std::string> words;
        std::string before;
        std::string output;
        std::string message;
    } cases[] = {
        {{"--chart", png, a}, "", "", notSvg(png)},
        {{"--chart=" + (dir_ / "chart.svgz").string(), a}, "", "",
         notSvg((dir_ / "chart.svgz").string())},
        {{"--chart", ".svg", a}, "", "", notSvg(".svg")},
        {{"--chart=", a}, "", "", notSvg("")},
        {{a, "--chart"}, "", "", "--chart needs a value; see lisanza-report --help"},
        {{"--files-from", list, "--chart", hardLink}, "", "",
         "--chart " + hardLink + " names the list " + list + "; the chart would replace it"},
        {{"--files-from", "-", "--chart", list}, "exec <'" + list + "';", "",
         "--chart " + list + " names the list on standard input; the chart would replace it"},
        {{"--format", "csv", "--chart", report, a}, "", report,
         "--chart " + report + " names the file of standard output; "
                               "the chart would replace the report"},
        {{"--html", svg, "--chart", svg, a}, "", "",
         "--chart " + svg + " names the page of --html; the chart would replace it"},
        {{"--html", old, "--chart", samePage, a}, "", "",
         "--chart " + samePage + " names the page of --html; the chart would replace it"},
    };
    const auto contents = [this] {
        std::map<std::string, std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_))
            if (entry.path().filename() != "err" && entry.path().filename() != "out")
                files[entry.path().filename().string()] = tavo::testing::ReadAll(entry.path());
        return files;
    };
    const std::map<std::string, std::string> before = contents();
    for (const auto& c : cases) {
        std::string shown;
        for (const std::string& word : c.words)
            shown += "[" + word + "] ";
        SCOPED_TRACE(shown);
        const ReportOutcome outcome = tavo::testing::RunReport(
            LISANZA_REPORT, "LC_ALL=C", c.words, dir_, c.before, c.output);
        tavo::testing::ExpectUsageError(outcome, c.message);
        std::map<std::string, std::string> expected = before;
        if (!c.output.empty())
            expected[fs::path(c.output).filename().string()] = ""; // emptied by the shell
        EXPECT_EQ(contents(), expected);
        tavo::testing::WriteFile(report, before.at("report.svg"));
    }

    // Any case of the extension; a chart that is there already is replaced.
    const std::string upper = (dir_ / "CHART.SVG").string();
    EXPECT_EQ(Run({"--chart", upper, a}).status, 0);
    EXPECT_EQ(tavo::testing::ReadAll(upper).rfind("<?xml", 0), 0u);
    EXPECT_EQ(Run({"--chart", old, a}).status, 0);
    EXPECT_EQ(tavo::testing::ReadAll(old), tavo::testing::ReadAll(upper));
}

// A chart that cannot be written: status 1 and a message naming it, after the
// report was written whole.
TEST_F(ReportChart, AChartThatCannotBeWrittenIsStatusOne)
{
    const std::string a = Sheet("a.bmp", 2, 2, 1);
    const std::string chart = (dir_ / "no-such-folder" / "chart.svg").string();
    const ReportOutcome plain = Run({a});
    const ReportOutcome outcome = Run({"--chart", chart, a});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, plain.out);
    EXPECT_NE(outcome.err.find(chart), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.rfind("lisanza-report: ", 0), 0u) << outcome.err;
}

} // namespace
