// lisanza-report --margins: its usage errors; the reference sheets
// (tests/data/margins/margin_references.txt, Pillow/numpy crops) through the
// machine forms, each sheet's region in the columns that end its record; the
// text report and the page naming the margins; margins of nothing giving the
// whole sheet's figures; and the sheets a millimetre region cannot measure.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/csv_table.h"
#include "testing/margin_references.h"
#include "testing/report_folder.h"

namespace {

using tavo::testing::Records;
using tavo::testing::ReportOutcome;
using tavo::testing::Split;

const std::string kData = std::string(TAVO_TEST_DATA) + "/";

using ReferenceLine = tavo::testing::MarginReference;

std::vector<ReferenceLine> ReadReferences()
{
    return tavo::testing::ReadMarginReferences(kData + "margins/margin_references.txt");
}

// The lines of a text report, without those that name the margins and the
// region of each sheet (and the blank line after the margins).
std::string WithoutMarginLines(const std::string& report)
{
    std::string kept;
    bool skipBlank = false;
    std::vector<std::string> lines = Split(report, '\n');
    if (!lines.empty() && lines.back().empty())
        lines.pop_back(); // after the last line end
    for (const std::string& line : lines) {
        if (line.rfind("Margini: ", 0) == 0) {
            skipBlank = true;
            continue;
        }
        if (skipBlank && line == "\r") {
            skipBlank = false;
            continue;
        }
        skipBlank = false;
        if (line.rfind("Area misurata: ", 0) == 0)
            continue;
        kept += line + "\n";
    }
    return kept;
}

class ReportMargins : public tavo::testing::ReportFolder { };

TEST_F(ReportMargins, BadMarginsAreAUsageError)
{
    const std::string a = Sheet("a.bmp", 2, 2, 1);
    const std::string takes = "--margins takes top,right,bottom,left in mm or % (as "
                              "20,15,20,25mm or 5,5,5,5%; per cent below 100 across and down), ";
    const struct {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{a, "--margins"}, "--margins needs a value; see lisanza-report --help"},
        {{"--margins", "20,15,20,25", a}, takes + "not \"20,15,20,25\""},
        {{"--margins=1,2,3mm", a}, takes + "not \"1,2,3mm\""},
        {{"--margins=", a}, takes + "not \"\""},
        {{"--margins", "1,2,3,4cm", a}, takes + "not \"1,2,3,4cm\""},
        {{"--margins", "-1,2,3,4mm", a}, takes + "not \"-1,2,3,4mm\""},
        {{"--margins", "1;2;3;4mm", a}, takes + "not \"1;2;3;4mm\""},
        {{"--margins", "60,0,40,0%", a}, takes + "not \"60,0,40,0%\""},
        {{"--margins", "1,2,3,4.0001mm", a}, takes + "not \"1,2,3,4.0001mm\""},
        {{"--margin=1,1,1,1mm", a}, "unknown option --margin; see lisanza-report --help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        tavo::testing::ExpectUsageError(Run(c.words), c.message);
    }
}

// Every reference line through csv under a fixed threshold of 200: the
// region's columns, its pure black, its ink and its total; a sheet a
// millimetre region cannot measure fails with its message, the run goes on.
TEST_F(ReportMargins, CsvRecordsTheRegionsOfTheReferences)
{
    const std::vector<ReferenceLine> lines = ReadReferences();
    ASSERT_GE(lines.size(), 30u);
    std::map<std::string, std::vector<const ReferenceLine*>> byMargins;
    for (const ReferenceLine& line : lines)
        byMargins[line.margins].push_back(&line);
    for (const auto& [margins, group] : byMargins) {
        SCOPED_TRACE(margins);
        std::vector<std::string> words{"--format", "csv", "--threshold", "200", "--margins",
                                       margins};
        bool failing = false;
        for (const ReferenceLine* line : group) {
            // "file@N" is page N of a document, whose pages follow each other.
            const std::size_t at = line->file.find('@');
            if (at == std::string::npos)
                words.push_back(kData + line->file);
            else if (line->file.substr(at + 1) == "1")
                words.push_back(kData + line->file.substr(0, at));
            failing = failing || !line->fails.empty();
        }
        const ReportOutcome outcome = Run(words);
        EXPECT_EQ(outcome.status, failing ? 1 : 0) << outcome.err;
        const auto records = Records(outcome.out);
        ASSERT_EQ(records.size(), group.size() + 2);
        const std::vector<std::string>& header = records.front();
        ASSERT_EQ(header.size(), 21u);
        EXPECT_EQ(std::vector<std::string>(header.end() - 4, header.end()),
                  (std::vector<std::string>{"region_left", "region_top", "region_width",
                                            "region_height"}));
        for (std::size_t i = 0; i < group.size(); ++i) {
            const ReferenceLine& line = *group[i];
            const std::vector<std::string>& r = records[i + 1];
            SCOPED_TRACE(line.file);
            ASSERT_EQ(r.size(), 21u);
            const std::vector<std::string> region(r.end() - 4, r.end());
            if (!line.fails.empty()) {
                EXPECT_EQ(region, (std::vector<std::string>{"", "", "", ""}));
                const std::string message = line.fails == "no resolution"
                    ? "The sheet records no resolution: margins in millimetres cannot be placed on it."
                    : "The margins leave no pixel of the sheet of " + r[4] + " x " + r[5] + " px.";
                EXPECT_EQ(r[11], message);
                continue;
            }
            EXPECT_EQ(region, (std::vector<std::string>{std::to_string(line.region.left),
                                                        std::to_string(line.region.top),
                                                        std::to_string(line.region.width),
                                                        std::to_string(line.region.height)}));
            const std::size_t at = line.file.find('@');
            EXPECT_EQ(r[3], at == std::string::npos ? "" : line.file.substr(at + 1));
            EXPECT_EQ(r[6], std::to_string(line.black));
            EXPECT_EQ(r[14], std::to_string(line.inkAt200));
            EXPECT_EQ(r[7], std::to_string(std::int64_t{line.region.width} * line.region.height));
        }
        // The pooled record leaves the region's columns empty.
        EXPECT_EQ(std::vector<std::string>(records.back().end() - 4, records.back().end()),
                  (std::vector<std::string>{"", "", "", ""}));
    }
}

// Margins of nothing measure the whole sheet: the report is today's but for
// the lines that name the margins and the region, and without --margins the
// machine forms have no region columns.
TEST_F(ReportMargins, MarginsOfNothingGiveTheWholeSheetsFigures)
{
    const std::vector<std::string> sheets{kData + "margins/sheet-300dpi.bmp",
                                          kData + "threshold/rgb8.png",
                                          kData + "margins/sheet-cm.tif"};
    for (const std::vector<std::string>& rule :
         {std::vector<std::string>{}, std::vector<std::string>{"--threshold", "otsu-pooled"}}) {
        std::vector<std::string> plain = rule;
        plain.insert(plain.end(), sheets.begin(), sheets.end());
        std::vector<std::string> none = plain;
        none.insert(none.begin(), {"--margins", "0,0,0,0%"});
        const ReportOutcome whole = Run(plain);
        const ReportOutcome inside = Run(none);
        ASSERT_EQ(whole.status, 0) << whole.err;
        ASSERT_EQ(inside.status, 0) << inside.err;
        EXPECT_NE(inside.out.find("Margini: alto 0, destra 0, basso 0, sinistra 0 %\r\n\r\n#1"),
                  std::string::npos);
        EXPECT_EQ(WithoutMarginLines(inside.out), WithoutMarginLines(whole.out));
        EXPECT_EQ(whole.out, WithoutMarginLines(whole.out));
    }
    const ReportOutcome csv = Run({"--format", "csv", sheets[0]});
    EXPECT_EQ(csv.out.substr(0, csv.out.find('\n')),
              "record,number,path,page,width,height,black_pixels,total_pixels,ratio,lisanza_vok,"
              "lisanza_mvok,error");
}

TEST_F(ReportMargins, TextJsonAndPageNameTheMargins)
{
    const std::string sheet = kData + "margins/sheet-300dpi.bmp";
    const std::string page = (dir_ / "page.html").string();
    const ReportOutcome text = Run({"--margins", "2,3,4,1.5mm", "--html", page, sheet});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("\r\nMargini: alto 2, destra 3, basso 4, sinistra 1.5 mm\r\n\r\n"),
              std::string::npos);
    EXPECT_NE(text.out.find("Altezza immagine: 150px\r\n"
                            "Area misurata: 147 x 79 px, da sinistra 18 px, dall'alto 24 px\r\n"
                            "Nero: 638 px\r\nTotale: 11613 px\r\n"),
              std::string::npos);
    const std::string html = tavo::testing::ReadAll(page);
    EXPECT_NE(html.find("Margini"), std::string::npos);
    EXPECT_NE(html.find("alto 2, destra 3, basso 4, sinistra 1.5 mm"), std::string::npos);

    ASSERT_EQ(Run({"--html", page, sheet}).status, 0);
    EXPECT_EQ(tavo::testing::ReadAll(page).find("Margini"), std::string::npos);

    const ReportOutcome json =
        Run({"--format", "json", "--margins", "2,3,4,1.5mm", sheet, kData + "threshold/rgb8.png"});
    EXPECT_EQ(json.status, 1);
    EXPECT_NE(json.out.find(", \"region_left\": 18, \"region_top\": 24, \"region_width\": 147, "
                            "\"region_height\": 79}"),
              std::string::npos);
    EXPECT_NE(json.out.find(", \"region_left\": null, \"region_top\": null, \"region_width\": "
                            "null, \"region_height\": null}"),
              std::string::npos);
}

// The text form stops at a sheet a millimetre region cannot measure, after
// its name and size, and says why; per cent measures it.
TEST_F(ReportMargins, TextFormStopsAtASheetWithoutResolution)
{
    const std::string with = kData + "margins/sheet-300dpi.bmp";
    const std::string without = kData + "threshold/rgb8.png";
    const ReportOutcome mm = Run({"--margins", "1,1,1,1mm", with, without});
    EXPECT_EQ(mm.status, 1);
    EXPECT_EQ(mm.err, "lisanza-report: sheet 2 (" + without + "): The sheet records no "
                      "resolution: margins in millimetres cannot be placed on it.\n");
    const std::string tail = "#2 - Nome file: " + without
        + "\r\nLarghezza immagine: 61px\r\nAltezza immagine: 47px\r\n";
    ASSERT_GE(mm.out.size(), tail.size());
    EXPECT_EQ(mm.out.substr(mm.out.size() - tail.size()), tail);

    const ReportOutcome percent = Run({"--margins", "1,1,1,1%", with, without});
    EXPECT_EQ(percent.status, 0) << percent.err;
    EXPECT_NE(percent.out.find("Area misurata: 59 x 47 px, da sinistra 1 px, dall'alto 0 px"),
              std::string::npos);
}

// A black scan border: Otsu's threshold of the whole sheet leaves the writing
// out; inside the margins it takes all of it.
TEST_F(ReportMargins, MarginsKeepOtsuOnTheWriting)
{
    std::string writing;
    for (const ReferenceLine& line : ReadReferences()) {
        if (line.file == "margins/border-scan.bmp" && line.margins == "3,3,3,3mm")
            writing = std::to_string(line.inkAt200);
    }
    ASSERT_FALSE(writing.empty());
    const std::string sheet = kData + "margins/border-scan.bmp";
    const auto whole = Records(Run({"--format", "csv", "--threshold", "otsu", sheet}).out);
    const auto inside = Records(
        Run({"--format", "csv", "--threshold", "otsu", "--margins", "3,3,3,3mm", sheet}).out);
    ASSERT_EQ(whole.size(), 3u);
    ASSERT_EQ(inside.size(), 3u);
    EXPECT_LT(std::stoi(whole[1][13]), 150);
    EXPECT_EQ(whole[1][14], whole[1][6]); // the border's pure black, nothing more
    EXPECT_GE(std::stoi(inside[1][13]), 150);
    EXPECT_EQ(inside[1][14], writing);
}

} // namespace
