// lisanza-report --threshold: its words and usage errors; the committed
// reference sheets (tests/data/threshold) through the machine forms under each
// rule; the text report and the page naming the rule; the pure-black rule
// keeping every byte; the grey-scan note on both sides of its lines.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "measure/sheet.h"
#include "measure/text/number_text.h"
#include "testing/csv_table.h"
#include "testing/png_test_files.h"
#include "testing/report_folder.h"
#include "testing/threshold_references.h"

namespace {

using tavo::testing::Records;
using tavo::testing::ReportOutcome;
using tavo::testing::Split;

const std::string kData = std::string(TAVO_TEST_DATA) + "/threshold/";

using ReferenceSheet = tavo::testing::ThresholdReferenceSheet;
using Reference = tavo::testing::ThresholdReferences;

Reference ReadReference()
{
    return tavo::testing::ReadThresholdReferences(kData + "threshold_sheets.txt");
}

const std::vector<std::string> kOldColumns{
    "record", "number", "path", "page", "width", "height", "black_pixels", "total_pixels",
    "ratio", "lisanza_vok", "lisanza_mvok", "error"};
const std::vector<std::string> kThresholdColumns{"threshold_rule", "threshold", "ink_pixels",
                                                 "ink_mass", "note"};

// A ratio as the machine forms write it.
std::string RatioText(std::int32_t ink, std::int32_t width, std::int32_t height)
{
    return tavo::FloatToStr(tavo::FormSheetFigures(ink, width, height).Ratio,
                            tavo::LocaleSettings{});
}

class ReportThreshold : public tavo::testing::ReportFolder {
protected:
    std::vector<std::string> ReferencePaths(const Reference& reference) const
    {
        std::vector<std::string> paths;
        for (const ReferenceSheet& s : reference.sheets)
            paths.push_back(kData + s.name);
        return paths;
    }

    // A grey PNG of 100 x 100 pixels: `black` of value 0, `dark` of 127, the
    // rest 128.
    std::string GreyPage(const std::string& name, int black, int dark)
    {
        tavo::testing::PngPicture drawing{100, 100, 0, 8, false, {}, {}};
        drawing.values.assign(10000, 128);
        for (int i = 0; i < black + dark; ++i)
            drawing.values[std::size_t(i)] = i < black ? 0 : 127;
        return File(name, tavo::testing::PngBytes(drawing));
    }
};

TEST_F(ReportThreshold, AnyOtherWordIsAUsageError)
{
    const std::string a = Sheet("a.bmp", 2, 2, 1);
    const std::string takes = "--threshold takes black, a number 0 to 255, otsu or otsu-pooled, ";
    const struct {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{a, "--threshold"}, "--threshold needs a value; see lisanza-report --help"},
        {{"--threshold", "256", a}, takes + "not \"256\""},
        {{"--threshold=-1", a}, takes + "not \"-1\""},
        {{"--threshold=", a}, takes + "not \"\""},
        {{"--threshold", "Otsu", a}, takes + "not \"Otsu\""},
        {{"--threshold", "12a", a}, takes + "not \"12a\""},
        {{"--threshold", "pooled", a}, takes + "not \"pooled\""},
        {{"--thresholds=otsu", a}, "unknown option --thresholds; see lisanza-report --help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        tavo::testing::ExpectUsageError(Run(c.words), c.message);
    }
}

// Without --threshold the table is as it always was; with it, five columns
// follow the same twelve, and under black they add no figure.
TEST_F(ReportThreshold, FiveColumnsFollowOnlyWhenARuleIsNamed)
{
    const std::string a = Sheet("a.bmp", 10, 10, 7, tavo::testing::SheetForm::Mono1);
    const std::string grey = kData + "grey8.png";
    const ReportOutcome plain = Run({"--format", "csv", a, grey});
    const ReportOutcome black = Run({"--format", "csv", "--threshold", "black", a, grey});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(black.status, 0) << black.err;
    const auto before = Records(plain.out);
    const auto after = Records(black.out);
    ASSERT_EQ(before.size(), 4u);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(before[0], kOldColumns);
    std::vector<std::string> columns = kOldColumns;
    columns.insert(columns.end(), kThresholdColumns.begin(), kThresholdColumns.end());
    EXPECT_EQ(after[0], columns);
    for (std::size_t i = 1; i < 4; ++i) {
        ASSERT_EQ(before[i].size(), 12u);
        ASSERT_EQ(after[i].size(), 17u);
        EXPECT_EQ(std::vector<std::string>(after[i].begin(), after[i].begin() + 12), before[i]);
        EXPECT_EQ(after[i][12], "black");
        EXPECT_EQ(after[i][13], "");             // no threshold
        EXPECT_EQ(after[i][14], after[i][6]);    // ink is the pure black
        EXPECT_EQ(after[i][15], "");             // no ink mass
        EXPECT_EQ(after[i][16], "");             // no note: both have black enough
    }
}

// Each rule over the reference sheets: the thresholds, the ink, the figures
// of the ink, the ink mass, and the pooled record.
TEST_F(ReportThreshold, TheMachineFormsGiveTheReferenceInkUnderEachRule)
{
    const Reference reference = ReadReference();
    const std::vector<std::string> paths = ReferencePaths(reference);
    const ReferenceSheet& grey = reference.sheets.front(); // grey8.png
    ASSERT_EQ(grey.name, "grey8.png");
    struct Rule {
        std::string word;
        std::string ruleField;
        // the expected threshold and ink of sheet i
        std::function<int(std::size_t)> threshold;
        std::function<std::int32_t(std::size_t)> ink;
        std::string pooledThreshold;
    };
    const auto& sheets = reference.sheets;
    const std::vector<Rule> rules{
        {"otsu", "otsu", [&](std::size_t i) { return sheets[i].otsu; },
         [&](std::size_t i) { return sheets[i].inkAt; }, ""},
        {"otsu-pooled", "otsu-pooled", [&](std::size_t) { return reference.pooled; },
         [&](std::size_t i) { return reference.pooledInk[i]; },
         std::to_string(reference.pooled)},
        {std::to_string(reference.pooled), "fixed", [&](std::size_t) { return reference.pooled; },
         [&](std::size_t i) { return reference.pooledInk[i]; },
         std::to_string(reference.pooled)},
    };
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.word);
        std::vector<std::string> words{"--format", "csv", "--threshold", rule.word};
        words.insert(words.end(), paths.begin(), paths.end());
        const ReportOutcome outcome = Run(words);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.err, "");
        const auto records = Records(outcome.out);
        ASSERT_EQ(records.size(), sheets.size() + 2);
        std::int64_t inkSum = 0;
        std::int64_t blackSum = 0;
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            const ReferenceSheet& s = sheets[i];
            SCOPED_TRACE(s.name);
            const std::vector<std::string>& r = records[i + 1];
            ASSERT_EQ(r.size(), 17u);
            EXPECT_EQ(r[6], std::to_string(s.black));
            EXPECT_EQ(r[12], rule.ruleField);
            EXPECT_EQ(r[13], std::to_string(rule.threshold(i)));
            EXPECT_EQ(r[14], std::to_string(rule.ink(i)));
            EXPECT_EQ(r[8], RatioText(rule.ink(i), s.width, s.height));
            // 15 significant digits of the same value: the last may differ
            // where the exact value lies within a hair of a tie.
            EXPECT_NEAR(std::stod(r[15]), std::stod(s.inkMass), 1.5e-15) << r[15];
            EXPECT_EQ(r[15].size(), s.inkMass.size());
            EXPECT_EQ(r[16], "");
            inkSum += rule.ink(i);
            blackSum += s.black;
        }
        const std::vector<std::string>& pooled = records.back();
        ASSERT_EQ(pooled.size(), 17u);
        EXPECT_EQ(pooled[0], "pooled");
        EXPECT_EQ(pooled[6], std::to_string(blackSum));
        EXPECT_EQ(pooled[13], rule.pooledThreshold);
        EXPECT_EQ(pooled[14], std::to_string(inkSum));
    }

    // The neighbours of a sheet's Otsu threshold, as fixed thresholds.
    for (const auto& [n, ink] : {std::pair{grey.otsu - 1, grey.inkBelow},
                                 std::pair{grey.otsu, grey.inkAt},
                                 std::pair{grey.otsu + 1, grey.inkAbove}}) {
        const ReportOutcome outcome =
            Run({"--format", "tsv", "--threshold", std::to_string(n), kData + grey.name});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const std::vector<std::string> fields = Split(Split(outcome.out, '\n')[1], '\t');
        ASSERT_EQ(fields.size(), 17u);
        EXPECT_EQ(fields[13], std::to_string(n));
        EXPECT_EQ(fields[14], std::to_string(ink));
    }
}

// json: each sheet's histogram under a threshold, 256 counts adding up to its
// pixels; none under black.
TEST_F(ReportThreshold, JsonCarriesTheHistogramUnderAThreshold)
{
    const std::string grey = kData + "grey8.png";
    const ReportOutcome otsu = Run({"--format", "json", "--threshold", "otsu", grey});
    ASSERT_EQ(otsu.status, 0) << otsu.err;
    const std::size_t at = otsu.out.find("\"histogram\": [");
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = otsu.out.find(']', at);
    const std::vector<std::string> counts =
        Split(otsu.out.substr(at + 14, end - at - 14), ',');
    ASSERT_EQ(counts.size(), 256u);
    long total = 0;
    for (const std::string& count : counts)
        total += std::stol(count);
    EXPECT_EQ(total, 61 * 47);
    EXPECT_NE(otsu.out.find("\"threshold_rule\": \"otsu\", \"threshold\": 152, "
                            "\"ink_pixels\": 1185"),
              std::string::npos);

    const ReportOutcome black = Run({"--format", "json", "--threshold", "black", grey});
    ASSERT_EQ(black.status, 0) << black.err;
    EXPECT_EQ(black.out.find("histogram"), std::string::npos);
    EXPECT_NE(black.out.find("\"threshold\": null, \"ink_pixels\": 5, \"ink_mass\": null"),
              std::string::npos);
}

std::string TextOf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The text report names the rule under the header and each sheet's threshold
// beside its figures, and counts ink instead of black.
TEST_F(ReportThreshold, TheTextReportNamesTheRuleAndEachThreshold)
{
    const std::string grey = kData + "grey8.png";
    const std::string rgb = kData + "rgb8.png";
    const struct {
        std::string word;
        std::string rule;
        std::string greyThreshold;
        std::string greyInk;
    } cases[] = {
        {"otsu", "Otsu per foglio", "152", "1185"},
        {"otsu-pooled", "Otsu per documento, 145", "145", ""}, // OpenCV's of both together
        {"100", "fissa a 100", "100", "436"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const ReportOutcome outcome = Run({"--threshold", c.word, grey, rgb});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const std::string header = "N. di files processati: 2\r\n\r\nSoglia: " + c.rule +
            "\r\n\r\n#1 - Nome file: " + grey + "\r\n";
        EXPECT_NE(outcome.out.find(header), std::string::npos) << outcome.out;
        const std::string lines =
            TextOf({"Altezza immagine: 47px", "Soglia: " + c.greyThreshold}) + "Inchiostro: ";
        EXPECT_NE(outcome.out.find(lines), std::string::npos) << outcome.out;
        EXPECT_EQ(outcome.out.find("Nero:"), std::string::npos);
        if (!c.greyInk.empty()) {
            EXPECT_NE(outcome.out.find("Inchiostro: " + c.greyInk + " px\r\n"), std::string::npos);
        }
    }
}

// Under otsu-pooled nothing is reported before every sheet is read: a sheet
// that fails stops the text report before its first line; the machine forms
// record it and pool the others, with their threshold.
TEST_F(ReportThreshold, PooledOtsuWaitsForEverySheet)
{
    const std::string grey = kData + "grey8.png";
    const std::string bad = File("bad.png", "not a picture");
    const ReportOutcome text = Run({"--threshold", "otsu-pooled", grey, bad, grey});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.out, "");
    EXPECT_EQ(text.err.rfind("lisanza-report: sheet 2 (" + bad + "): ", 0), 0u) << text.err;

    const ReportOutcome csv = Run({"--format", "csv", "--threshold", "otsu-pooled", grey, bad, grey});
    EXPECT_EQ(csv.status, 1);
    const auto records = Records(csv.out);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[1][13], "152"); // grey8.png's own Otsu threshold: the pool is the same page
    EXPECT_EQ(records[2][13], "");
    EXPECT_NE(records[2][11], "");
    EXPECT_EQ(records[3][14], "1185");
    EXPECT_EQ(records[4][1], "2");
    EXPECT_EQ(records[4][14], "2370");
}

// Under black, named or not, the text report and the page keep their bytes;
// under a threshold the page names it in a row of its own.
TEST_F(ReportThreshold, BlackKeepsTheReportAndThePage)
{
    const Reference reference = ReadReference();
    std::vector<std::string> paths = ReferencePaths(reference);
    paths.push_back(Sheet("mono.bmp", 30, 20, 100, tavo::testing::SheetForm::Mono1));
    const std::string plainPage = (dir_ / "plain.htm").string();
    const std::string blackPage = (dir_ / "black.htm").string();
    const std::string otsuPage = (dir_ / "otsu.htm").string();
    std::vector<std::string> plainWords{"--html", plainPage};
    std::vector<std::string> blackWords{"--threshold", "black", "--html", blackPage};
    std::vector<std::string> otsuWords{"--threshold", "otsu-pooled", "--html", otsuPage};
    for (auto* words : {&plainWords, &blackWords, &otsuWords})
        words->insert(words->end(), paths.begin(), paths.end());
    const ReportOutcome plain = Run(plainWords);
    const ReportOutcome black = Run(blackWords);
    const ReportOutcome otsu = Run(otsuWords);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(black.out, plain.out);
    EXPECT_EQ(black.err, plain.err);
    const std::string page = tavo::testing::ReadAll(plainPage);
    EXPECT_EQ(tavo::testing::ReadAll(blackPage), page);
    EXPECT_EQ(page.find("Soglia"), std::string::npos);
    const std::string thresholdPage = tavo::testing::ReadAll(otsuPage);
    EXPECT_NE(thresholdPage.find("Soglia dell'inchiostro</td>\r\n"), std::string::npos);
    EXPECT_NE(thresholdPage.find("Otsu per documento, "), std::string::npos);
}

// Both sides of each of the note's lines through the command line: on
// standard error for any form, in the note column with --threshold, never in
// the text report.
TEST_F(ReportThreshold, TheGreyScanNoteFallsOnEachSideOfItsLines)
{
    const struct {
        const char* name;
        int black;
        int dark;
        bool noted;
    } cases[] = {
        {"grey.png", 0, 100, true},           // 1 % dark
        {"light.png", 0, 99, false},          // just under 1 %
        {"few-black.png", 9, 91, true},       // 9 black of 10000: almost none
        {"some-black.png", 10, 90, false},    // 10 of 10000: not almost none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = GreyPage(c.name, c.black, c.dark);
        const std::string note = "lisanza-report: sheet 1 (" + path +
            "): almost no pure black (" + std::to_string(c.black) +
            " of 10000 pixels) but 100 dark ones (luma at most 127): a grey or colour scan? "
            "try --threshold otsu\n";
        const ReportOutcome text = Run({path});
        const ReportOutcome csv = Run({"--format", "csv", "--threshold", "black", path});
        const ReportOutcome otsu = Run({"--format", "csv", "--threshold", "otsu", path});
        ASSERT_EQ(text.status, 0);
        ASSERT_EQ(csv.status, 0);
        EXPECT_EQ(text.err, c.noted ? note : "");
        EXPECT_EQ(csv.err, c.noted ? note : "");
        EXPECT_EQ(text.out.find("almost"), std::string::npos);
        const auto records = Records(csv.out);
        ASSERT_EQ(records.size(), 3u);
        ASSERT_EQ(records[1].size(), 17u);
        EXPECT_EQ(records[1][16], c.noted ? note.substr(note.find("almost"), note.size() -
                                                         note.find("almost") - 1)
                                          : "");
        EXPECT_EQ(otsu.err, ""); // a threshold is in use: nothing to suggest
    }
}

} // namespace
