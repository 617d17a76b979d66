// lisanza-report over a TIFF document of several pages: every page in order,
// named by its page in the text form and in the machine forms' own field.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "report_folder.h"
#include "tiff_test_files.h"

namespace {

using tavo::testing::Mask;

class LisanzaReportPages : public tavo::testing::ReportFolder {
protected:
    // Pages of width x 4 pixels, the first `black` of each black.
    std::string Document(const std::string& name, const std::vector<std::pair<int, int>>& pages)
    {
        std::vector<tavo::testing::TiffPageSpec> specs;
        for (const auto& [width, black] : pages) {
            Mask mask = Mask::Blank(width, 4);
            for (int i = 0; i < black; ++i)
                mask.black[std::size_t(i)] = true;
            specs.push_back(tavo::testing::G4Page(std::uint32_t(width), 4, mask.black));
        }
        const std::string path = (dir_ / name).string();
        tavo::testing::WriteTiff(path, specs);
        return path;
    }
};

std::vector<std::string> LinesWith(const std::string& text, const std::string& part)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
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
    EXPECT_EQ(LinesWith(run.out, "Scritto: "), std::vector<std::string>{"Scritto: 4E-5 Mpx"});
}

TEST_F(LisanzaReportPages, TheMachineFormsGiveEachPageItsField)
{
    const std::string doc = Document("doc.tif", {{10, 4}, {20, 0}});
    const std::string single = Document("one.tif", {{8, 16}});
    const tavo::testing::ReportOutcome csv = Run({"--format", "csv", doc, single});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(LinesWith(csv.out, "sheet,"),
              (std::vector<std::string>{
                  "sheet,1," + doc + ",1,10,4,4,40,0.1,0.2,200,",
                  "sheet,2," + doc + ",2,20,4,0,80,0,0,0,",
                  "sheet,3," + single + ",,8,4,16,32,0.5,1,1000,"}));

    const tavo::testing::ReportOutcome json = Run({"--format", "json", doc});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_NE(json.out.find("\"page\": 2"), std::string::npos) << json.out;
}

} // namespace
