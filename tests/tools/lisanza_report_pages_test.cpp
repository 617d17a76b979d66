// lisanza-report over a TIFF document of several pages: every page in order,
// named by its page in the text form and in the machine forms' own field. The
// JPEG and PDF writers' tables through it: their reference counts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testing/csv_table.h"
#include "testing/report_folder.h"
#include "testing/tiff_test_files.h"

namespace {

using tavo::testing::Mask;
using tavo::testing::ReadTable;
using tavo::testing::TableRows;

// Runs the report tool on documents of several pages and compares its output with expected text.
// The first two tests draw small TIFF files with Document, run the tool on them and pick the lines
// they check with LinesWith. The last test draws nothing: it turns two reference tables into a map
// keyed by path and page, runs all the listed files at once as CSV and looks each sheet record up
// in that map. The key must be built just as the tool writes its page field, which is empty for a
// document of one page.
class LisanzaReportPages : public tavo::testing::ReportFolder {
protected:
    // Pages of width x 4 pixels, the first `black` of each black.
    std::string Document(const std::string& name, const std::vector<std::pair<int, int>>& pages)
    {
        std::vector<tavo::testing::TiffPagePicture> drawings;
        for (const auto& [width, black] : pages) {
            Mask mask = Mask::Blank(width, 4);
            // `black` may be at most width * 4, the size of the mask; {5, 20} fills its page
            // exactly.
            for (int i = 0; i < black; ++i)
                mask.black[std::size_t(i)] = true;
            drawings.push_back(tavo::testing::G4Page(std::uint32_t(width), 4, mask.black));
        }
        const std::string path = (dir_ / name).string();
        tavo::testing::WriteTiff(path, drawings);
        return path;
    }
};

std::vector<std::string> LinesWith(const std::string& text, const std::string& part)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line with no newline still counts: `end` becomes the text's size, so `start` then
        // passes it and the loop stops.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // The report ends its lines with CR LF; dropping the CR lets the expected strings be
        // written without it.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The part may stand anywhere in the line, which is how "Nome file: " finds lines that
        // begin with "#1 - ".
        if (line.find(part) != std::string::npos)
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

TEST_F(LisanzaReportPages, TheTextFormMeasuresEveryPageInOrder)
{
    const std::string doc = Document("doc.tif", {{10, 4}, {20, 0}, {5, 20}});
    const std::string single = Document("one.tif", {{8, 16}});
    const tavo::testing::ReportOutcome run = Run({doc, single});
    ASSERT_EQ(run.status, 0) << run.err;
    // The count is of pages, not of paths given: 3 + 1 = 4.
    EXPECT_EQ(LinesWith(run.out, "N. di files"),
              std::vector<std::string>{"N. di files processati: 4"});
    EXPECT_EQ(LinesWith(run.out, "Nome file: "),
              (std::vector<std::string>{"#1 - Nome file: " + doc + " [pagina 1/3]",
                                        "#2 - Nome file: " + doc + " [pagina 2/3]",
                                        "#3 - Nome file: " + doc + " [pagina 3/3]",
                                        "#4 - Nome file: " + single}));
    EXPECT_EQ(LinesWith(run.out, "Nero: "),
              (std::vector<std::string>{"Nero: 4 px", "Nero: 0 px", "Nero: 20 px",
                                        "Nero: 16 px"}));
    // The total runs over both files: 4 + 0 + 20 + 16 = 40 pixels, or 0.00004 Mpx.
    EXPECT_EQ(LinesWith(run.out, "Scritto: "), std::vector<std::string>{"Scritto: 4E-5 Mpx"});
}

TEST_F(LisanzaReportPages, TheMachineFormsGiveEachPageItsField)
{
    const std::string doc = Document("doc.tif", {{10, 4}, {20, 0}});
    const std::string single = Document("one.tif", {{8, 16}});
    const tavo::testing::ReportOutcome csv = Run({"--format", "csv", doc, single});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // The first page has 4 black pixels of 10 x 4 = 40, so ratio 0.1, then 0.2 VoK and 200 mVoK.
    // The closing comma is the empty error field.
    EXPECT_EQ(LinesWith(csv.out, "sheet,"),
              (std::vector<std::string>{
                  "sheet,1," + doc + ",1,10,4,4,40,0.1,0.2,200,",
                  "sheet,2," + doc + ",2,20,4,0,80,0,0,0,",
                  "sheet,3," + single + ",,8,4,16,32,0.5,1,1000,"}));

    const tavo::testing::ReportOutcome json = Run({"--format", "json", doc});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"page\": 2"), std::string::npos) << json.out;
}

// Every file of the JPEG and PDF tables in one run: each page its own record
// with the count the references agreed on, or its refusal; the documents of
// several pages named page by page in the text form too.
TEST_F(LisanzaReportPages, TheJpegAndPdfWritersTablesGiveTheirReferenceCounts)
{
    const std::string data = TAVO_TEST_DATA;
    std::vector<std::string> files;
    std::map<std::string, std::string> expected; // "path,page" -> black pixels, or the error
    for (const auto& row : ReadTable(data + "/jpeg-writers/counts.csv")) {
        files.push_back(data + "/jpeg-writers/" + row.at("file"));
        expected[files.back() + ","] = row.at("refusal").empty() ? row.at("written") : row.at("refusal");
    }
    // Rows are counted per file before any key is built, since whether a page number belongs in
    // the key depends on the document's total.
    std::map<std::string, int> pages;
    const auto pdfRows = ReadTable(data + "/pdf-writers/counts.csv");
    for (const auto& row : pdfRows)
        ++pages[row.at("file")];
    for (const auto& row : pdfRows) {
        const std::string path = data + "/pdf-writers/" + row.at("file");
        // A document has one row per page but must be passed once, so only its page 0 row adds the
        // path.
        if (row.at("page") == "0")
            files.push_back(path);
        // The table counts pages from 0 and the tool from 1: row 0 of a three-page file gives "1".
        const std::string page =
            pages[row.at("file")] > 1 ? std::to_string(std::stoi(row.at("page")) + 1) : "";
        expected[path + "," + page] = row.at("refusal").empty() ? row.at("written") : row.at("refusal");
    }
    std::vector<std::string> words = {"--format", "csv"};
    words.insert(words.end(), files.begin(), files.end());
    const tavo::testing::ReportOutcome csv = Run(words);
    EXPECT_EQ(csv.status, 1); // the refused files fail
    std::size_t records = 0;
    for (const auto& record : TableRows(csv.out)) {
        if (record.at("record") != "sheet")
            continue;
        SCOPED_TRACE(record.at("path") + " page " + record.at("page"));
        const auto found = expected.find(record.at("path") + "," + record.at("page"));
        // Stops the test here, because `found` is dereferenced below.
        ASSERT_NE(found, expected.end());
        const std::string& error = record.at("error");
        // A refusal needs to match only the start of the tool's message, so the error is cut to
        // the expected length; a pixel count must match whole.
        EXPECT_EQ(error.empty() ? record.at("black_pixels") : error.substr(0, found->second.size()),
                  found->second);
        ++records;
    }
    // The lookup above catches unexpected records; this catches pages that produced none.
    EXPECT_EQ(records, expected.size());

    // Run apart from the refused files, as a sheet that fails ends the text report early.
    const std::string three = data + "/pdf-writers/tiff2pdf-three-pages.pdf";
    const tavo::testing::ReportOutcome text = Run({three});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(LinesWith(text.out, "Nome file: "),
              (std::vector<std::string>{"#1 - Nome file: " + three + " [pagina 1/3]",
                                        "#2 - Nome file: " + three + " [pagina 2/3]",
                                        "#3 - Nome file: " + three + " [pagina 3/3]"}));
}

} // namespace
