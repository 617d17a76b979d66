/*
 * Runs the whole calculation on sheets written to a temporary folder and compares what the window
 * receives: report lines, statuses, progress, results label, stored result and steps. The fixture
 * writes the sheets and builds a RecordingView over their paths; RunCalculation reads its rows
 * from that view and answers through it, and the test then reads the view's fields. The report
 * sizes and indexes rest on one layout: six header lines, ten lines for a sheet, three closing
 * lines. Locale settings are shared by the whole process, so the fixture resets them around each
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "measure/errors/error.h"
#include "measure/product.h"
#include "measure/run/calculation.h"
#include "measure/text/locale_settings.h"
#include "testing/sheet_writer.h"

namespace {

namespace fs = std::filesystem;
using tavo::testing::Mask;
using tavo::testing::SheetForm;

// A window stand-in that records everything the run does to it.
class RecordingView final : public tavo::CalculationView {
public:
    std::vector<std::string> rows;
    std::string countLabel;
    std::string code = "0";

    std::vector<std::string> report;
    std::vector<std::string> statuses;
    std::vector<std::string> events; // clear, max, position, enable, store, step
    // The lower-case k tells this untouched starting text from the "0 mVoK" a run writes for a
    // blank sheet, so a test can see whether the label was set at all.
    std::string results = "0 mVok";
    int progressMaximum = 100;
    int progressPosition = 0;
    bool buttonsEnabled = false;
    bool stored = false;
    tavo::CalculationResult result;
    // Counts the calls of ProcessMessages, which leave no entry in events, so the event lists stay
    // short however wide a sheet is.
    long steps = 0;

    std::int32_t RowCount() override { return std::int32_t(rows.size()); }
    // at() throws for a row outside the list; a negative row becomes a huge index in the cast and
    // throws too.
    tavo::SheetRef RowSheet(std::int32_t row) override { return {rows.at(std::size_t(row))}; }
    std::string CountLabelText() override { return countLabel; }
    std::string SheetCodeText() override { return code; }
    void ClearReport() override { report.clear(); events.push_back("clear"); }
    void AppendReportLine(const std::string& line) override { report.push_back(line); }
    void SetStatus(const std::string& text) override { statuses.push_back(text); }
    void SetProgressMaximum(std::int32_t maximum) override
    {
        progressMaximum = maximum;
        events.push_back("max " + std::to_string(maximum));
    }
    void SetProgressPosition(std::int32_t position) override
    {
        progressPosition = position;
        events.push_back("position " + std::to_string(position));
    }
    void SetResultsLabel(const std::string& text) override { results = text; }
    std::string ResultsLabel() override { return results; }
    void EnableResultButtons() override { buttonsEnabled = true; events.push_back("enable"); }
    void StoreResult(const tavo::CalculationResult& r) override
    {
        result = r;
        stored = true;
        events.push_back("store");
    }
    // Empty unless a test sets it. It runs inside ProcessMessages, so it can request a stop or
    // throw from the middle of a sheet.
    std::function<void()> onStep;
    void ProcessMessages() override
    {
        // Counted before the hook is called, so the hook sees the number of the step it is in: 1
        // at the first.
        ++steps;
        if (onStep)
            onStep();
    }
    // A fixed day keeps the report's second line constant: 1/18/06 under the default settings,
    // 18/01/2006 under a day-first pattern.
    tavo::CivilDate CurrentDate() override { return {2006, 1, 18}; }
};

// Gives each test a folder named after the seed and the test itself. TearDown deletes it with its
// sheets and undoes any locale the test put in force, which later tests in the same process would
// otherwise inherit.
class CalculationRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        tavo::SetLocaleSettings({});
        dir_ = fs::temp_directory_path() /
               ("tavo-calc-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override
    {
        fs::remove_all(dir_);
        tavo::SetLocaleSettings({});
    }

    // A sheet of w x h pixels whose first `black` pixels (row by row) are black.
    std::string Sheet(const std::string& name, int w, int h, long black,
                      SheetForm form = SheetForm::Mono1)
    {
        // The black count may be at most w * h, as the loop indexes the mask without a check. For
        // example, 6 pixels of a 4 x 3 sheet fill the first row and half of the second.
        Mask mask = Mask::Blank(w, h);
        for (long i = 0; i < black; ++i)
            mask.black[std::size_t(i)] = true;
        const std::string path = (dir_ / name).string();
        tavo::testing::WriteFile(path, tavo::testing::WriteSheet(mask, form));
        return path;
    }

    RecordingView ViewOf(std::vector<std::string> rows)
    {
        RecordingView view;
        // The count is taken before the move, which hands the paths over to the view.
        view.countLabel = std::to_string(rows.size());
        view.rows = std::move(rows);
        return view;
    }

    fs::path dir_;
};

// These lines come before the first sheet, so its heading is report[6]. The date is CurrentDate's
// in the default short pattern, so this does not fit a test that changes the locale.
std::vector<std::string> Header(const std::string& count)
{
    return {std::string("TAVO 1.2 - by Orvanni - ") + tavo::kMakerHost,
            "Calcolo della lisanza (teoria 1.0) - 1/18/06",
            std::string(40, '-'),
            "",
            "N. di files processati: " + count,
            ""};
}

// Closes a sheet's seven lines with a blank, a rule and a blank, ten in all: sheet n, counted from
// 0, starts at report[6 + 10 * n].
void AppendBlock(std::vector<std::string>& lines, const std::vector<std::string>& block)
{
    lines.insert(lines.end(), block.begin(), block.end());
    lines.insert(lines.end(), {"", std::string(19, '-'), ""});
}

// The report and the position hold earlier values, so clearing the report would show. The position
// needs no check of its own, since SetProgressPosition would also leave an entry in events.
TEST_F(CalculationRun, AnEmptyListChangesNothing)
{
    RecordingView view = ViewOf({});
    view.report = {"earlier"};
    view.progressPosition = 7;
    tavo::RunCalculation(view);
    EXPECT_EQ(view.report, std::vector<std::string>{"earlier"});
    EXPECT_TRUE(view.statuses.empty());
    EXPECT_TRUE(view.events.empty());
    EXPECT_EQ(view.results, "0 mVok");
    EXPECT_FALSE(view.stored);
}

TEST_F(CalculationRun, OneWhiteSheetGivesTheWholeReport)
{
    const std::string path = Sheet("white.bmp", 100, 50, 0);
    RecordingView view = ViewOf({path});
    view.code = "Q10";
    tavo::RunCalculation(view);

    std::vector<std::string> expected = Header("1");
    AppendBlock(expected, {"#1 - Nome file: " + path, "Larghezza immagine: 100px",
                           "Altezza immagine: 50px", "Nero: 0 px", "Totale: 5000 px",
                           "Rapporto scritto / foglio: 0", "Lisanza: 0 VoK = 0 mVoK"});
    expected.insert(expected.end(),
                    {"Scritto: 0 Mpx", "Totale: 0.005 Mpx", "Lisanza media: 0 mVoK"});
    EXPECT_EQ(view.report, expected);
    EXPECT_EQ(view.report.size(), 19u);
    EXPECT_EQ(view.results, "0 mVoK");
    // The two escaped bytes are the UTF-8 form of an accented a. The space after them ends the
    // escape, which would otherwise take in any hex digits that followed.
    EXPECT_EQ(view.statuses,
              (std::vector<std::string>{"Processo le immagini ...",
                                        "Sto processando l'immagine 1 di 1 ...",
                                        "Calcolo della densit\xC3\xA0 media...", "Finito."}));
    // No "position 0" stands between the maximum and the first sheet, so the bar keeps its old
    // place until a sheet is done. The result is stored last, after the buttons are enabled.
    EXPECT_EQ(view.events,
              (std::vector<std::string>{"clear", "max 1", "position 1", "enable", "store"}));
    EXPECT_EQ(view.steps, 100 + 1); // one step per column, one after the sheet
    EXPECT_EQ(view.result.PageCount, 1);
    EXPECT_EQ(view.result.Density, 0.0L);
    EXPECT_EQ(view.result.SheetCode, "Q10");
}

// The ratio is black / total; divided by 0.5 it gives VoK, and times 1000 mVoK. One black pixel of
// 4 gives 0.25, then 0.5, then 500. With a single sheet the average equals the sheet's own figure.
TEST_F(CalculationRun, SingleSheetFigures)
{
    struct Case {
        int w, h;
        long black;
        const char* ratio;
        const char* lisanza;
        const char* average;
        const char* blackMpx;
    };
    // Figures are shown to 15 significant digits, as 2 / 3 brings out, and small ones in exponent
    // form: 1 pixel is 1E-6 Mpx.
    const Case cases[] = {
        {2, 2, 1, "0.25", "Lisanza: 0.5 VoK = 500 mVoK", "500 mVoK", "Scritto: 1E-6 Mpx"},
        {4, 3, 6, "0.5", "Lisanza: 1 VoK = 1000 mVoK", "1000 mVoK", "Scritto: 6E-6 Mpx"},
        {3, 1, 2, "0.666666666666667", "Lisanza: 1.33333333333333 VoK = 1333.33333333333 mVoK",
         "1333.33333333333 mVoK", "Scritto: 2E-6 Mpx"},
        {1000, 1000, 1000000, "1", "Lisanza: 2 VoK = 2000 mVoK", "2000 mVoK", "Scritto: 1 Mpx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        RecordingView view = ViewOf({Sheet("s.bmp", c.w, c.h, c.black)});
        tavo::RunCalculation(view);
        // A shorter report would be read past its end by the indexes below, so a wrong size ends
        // the test here.
        ASSERT_EQ(view.report.size(), 19u);
        EXPECT_EQ(view.report[11], "Rapporto scritto / foglio: " + std::string(c.ratio));
        EXPECT_EQ(view.report[12], c.lisanza);
        EXPECT_EQ(view.report[16], c.blackMpx);
        EXPECT_EQ(view.results, c.average);
        EXPECT_EQ(view.report[18], "Lisanza media: " + std::string(c.average));
    }
    // The stored figures are compared exactly, which works because a black sheet of a million
    // pixels gives whole numbers: 1 Mpx, and 1 / 0.5 * 1000 = 2000.
    RecordingView black = ViewOf({Sheet("black.bmp", 1000, 1000, 1000000)});
    tavo::RunCalculation(black);
    EXPECT_EQ(black.result.WrittenMpx, 1.0L);
    EXPECT_EQ(black.result.Density, 2000.0L);
    EXPECT_EQ(black.result.PageCount, 1);
}

// The average divides all black pixels by all pixels: 1000 / 30000 / 0.5 * 1000 = 66.67. The mean
// of the two sheets' own figures, 200 and 0, would be 100, so the result tells the two ways apart.
TEST_F(CalculationRun, TheAverageIsPooledOverPixels)
{
    const std::string first = Sheet("a.bmp", 100, 100, 1000, SheetForm::Rgb24);
    const std::string second = Sheet("b.bmp", 200, 100, 0, SheetForm::Gray8);
    RecordingView view = ViewOf({first, second});
    view.countLabel = "2";
    tavo::RunCalculation(view);

    std::vector<std::string> expected = Header("2");
    AppendBlock(expected, {"#1 - Nome file: " + first, "Larghezza immagine: 100px",
                           "Altezza immagine: 100px", "Nero: 1000 px", "Totale: 10000 px",
                           "Rapporto scritto / foglio: 0.1", "Lisanza: 0.2 VoK = 200 mVoK"});
    AppendBlock(expected, {"#2 - Nome file: " + second, "Larghezza immagine: 200px",
                           "Altezza immagine: 100px", "Nero: 0 px", "Totale: 20000 px",
                           "Rapporto scritto / foglio: 0", "Lisanza: 0 VoK = 0 mVoK"});
    expected.insert(expected.end(), {"Scritto: 0.001 Mpx", "Totale: 0.03 Mpx",
                                     "Lisanza media: 66.6666666666667 mVoK"});
    EXPECT_EQ(view.report, expected);
    // EXPECT_EQ allows no rounding difference, so the expected value is worked out in long double,
    // division by division, instead of being written as a rounded decimal.
    EXPECT_EQ(view.result.Density, 1000.0L / 30000.0L / 0.5L * 1000.0L);
    EXPECT_EQ(view.result.PageCount, 2);
}

// Two black pixels of 3 give a figure with decimals, so the separator shows in both the report and
// the label. The date line follows the same settings.
TEST_F(CalculationRun, TheDecimalSeparatorFollowsTheLocale)
{
    tavo::LocaleSettings italian;
    italian.decimalSeparator = ",";
    italian.shortDatePattern = "dd/mm/yyyy";
    tavo::SetLocaleSettings(italian);
    RecordingView view = ViewOf({Sheet("s.bmp", 3, 1, 2)});
    tavo::RunCalculation(view);
    EXPECT_EQ(view.report[1], "Calcolo della lisanza (teoria 1.0) - 18/01/2006");
    EXPECT_EQ(view.report[12], "Lisanza: 1,33333333333333 VoK = 1333,33333333333 mVoK");
    EXPECT_EQ(view.results, "1333,33333333333 mVoK");
}

// The bad sheet stands between two good ones: the first is reported in full, the second up to its
// failure, the third not at all. A file that cannot be opened fails before its first line. The
// empty file counts 0 black pixels of 0 and fails at the ratio, after its name, width, height,
// black and total lines.
TEST_F(CalculationRun, AFailureLeavesTheWindowWhereTheRunStopped)
{
    const std::string good = Sheet("good.bmp", 2, 2, 1);
    const std::string missing = (dir_ / "missing.bmp").string();
    const std::string empty = (dir_ / "empty.bmp").string();
    tavo::testing::WriteFile(empty, "");

    struct Case {
        std::string second;
        std::string message;
        std::size_t secondSheetLines; // lines of sheet 2 written before the failure
    };
    const Case cases[] = {
        {missing, "Cannot open file " + missing, 0},
        {empty, "Invalid floating point operation", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        RecordingView view = ViewOf({good, c.second, good});
        // From a start at 9, a final 1 shows that the first sheet moved the bar and that the
        // failure did not put it back.
        view.progressPosition = 9;
        try {
            tavo::RunCalculation(view);
            ADD_FAILURE() << "the run did not fail";
        } catch (const tavo::Error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
        // That is 16 lines for the missing file and 21 for the empty one. Sheet 2 starts at
        // report[16], hence the indexes of its black and total lines below.
        EXPECT_EQ(view.report.size(), 6u + 10u + c.secondSheetLines);
        EXPECT_EQ(view.statuses.back(), "Sto processando l'immagine 2 di 3 ...");
        EXPECT_EQ(view.progressPosition, 1);
        EXPECT_EQ(view.results, "0 mVok");
        EXPECT_FALSE(view.buttonsEnabled);
        EXPECT_FALSE(view.stored);
        if (c.secondSheetLines == 5) {
            EXPECT_EQ(view.report[16 + 3], "Nero: 0 px");
            EXPECT_EQ(view.report[16 + 4], "Totale: 0 px");
        }
    }
}

// Only the first sheet is left for the second run, so the report must shrink from 29 lines to 19;
// lines kept from the first run would make it longer.
TEST_F(CalculationRun, ASecondRunReplacesTheReportAndKeepsTheProgressUntilItsFirstSheet)
{
    RecordingView view = ViewOf({Sheet("a.bmp", 2, 2, 1), Sheet("b.bmp", 2, 2, 4)});
    tavo::RunCalculation(view);
    const std::vector<std::string> first = view.report;
    view.events.clear();
    view.rows.pop_back();
    view.countLabel = "1";
    view.code = "Z";
    tavo::RunCalculation(view);
    EXPECT_EQ(view.report.size(), 19u);
    EXPECT_NE(view.report, first);
    EXPECT_EQ(view.events,
              (std::vector<std::string>{"clear", "max 1", "position 1", "enable", "store"}));
    EXPECT_EQ(view.result.SheetCode, "Z");
    EXPECT_EQ(view.result.PageCount, 1);
}

// With two sheets or more, the sheets are measured on threads of their own a
// few ahead of the one reported: a sheet's failures, column steps and lines
// must be those it has alone, measured in place, wherever it stands in the run.
TEST_F(CalculationRun, SheetsMeasuredAheadFailAndStepLikeSheetsMeasuredInPlace)
{
    const std::string good = Sheet("good.bmp", 7, 3, 5);
    const std::string missing = (dir_ / "missing.bmp").string();
    const std::string damaged = (dir_ / "cut.bmp").string();
    Mask mask = Mask::Blank(60, 40);
    for (std::size_t i = 0; i < mask.black.size(); i += 3)
        mask.black[i] = true;
    std::string cut = tavo::testing::WriteSheet(mask, SheetForm::Rle8);
    cut.resize(cut.size() - cut.size() / 3); // the codes end before the picture does
    tavo::testing::WriteFile(damaged, cut);

    for (const std::string& bad : {missing, damaged}) {
        // The run of the bad sheet alone sets the standard: its message, its steps before the
        // failure and its lines are what the longer runs must repeat.
        RecordingView alone = ViewOf({bad});
        std::string message;
        try {
            tavo::RunCalculation(alone);
        } catch (const tavo::Error& error) {
            message = error.what();
        }
        ASSERT_FALSE(message.empty());
        // Leaves out the header. For the missing file nothing remains, so there the size check
        // below does the work and the loop compares no line.
        const std::vector<std::string> badLines(alone.report.begin() + 6, alone.report.end());

        for (std::size_t before = 1; before <= 2; ++before) {
            SCOPED_TRACE(message + ", after " + std::to_string(before));
            std::vector<std::string> rows(before, good);
            rows.push_back(bad);
            rows.push_back(good);
            RecordingView view = ViewOf(rows);
            try {
                tavo::RunCalculation(view);
                ADD_FAILURE() << "the run did not fail";
            } catch (const tavo::Error& error) {
                EXPECT_EQ(error.what(), message);
            }
            // A good sheet has 7 columns and takes 7 + 1 steps, so two of them add 16 to the steps
            // the bad sheet takes alone.
            EXPECT_EQ(view.steps, long(before) * (7 + 1) + alone.steps);
            ASSERT_EQ(view.report.size(), 6 + 10 * before + badLines.size());
            // Starts at 1 because the heading carries the sheet's place in the run: "#1" alone,
            // but "#2" or "#3" here.
            for (std::size_t i = 1; i < badLines.size(); ++i)
                EXPECT_EQ(view.report[6 + 10 * before + i], badLines[i]);
        }
    }
}

TEST_F(CalculationRun, ManySheetsOfMixedSizesAreReportedInTheirOrder)
{
    std::vector<std::string> rows;
    std::vector<std::string> blocks; // each sheet's lines as it has them alone
    long stepsAlone = 0;
    const SheetForm forms[] = {SheetForm::Rle8, SheetForm::Mono1, SheetForm::Rgb24,
                               SheetForm::Gray8};
    // Widths run 900, 6, 780, 8 and so on. The black count, 37 * i, fits even the narrow sheets:
    // 37 pixels of 6 x 41 for i = 1.
    for (int i = 0; i < 9; ++i) {
        // Large and small sheets in turn, so later sheets finish first.
        const int width = i % 2 == 0 ? 900 - 60 * i : 5 + i;
        const std::string path = Sheet("s" + std::to_string(i) + ".bmp", width, 40 + i, 37L * i,
                                       forms[i % 4]);
        rows.push_back(path);
        RecordingView alone = ViewOf({path});
        tavo::RunCalculation(alone);
        blocks.insert(blocks.end(), alone.report.begin() + 7, alone.report.begin() + 16);
        stepsAlone += alone.steps;
    }
    RecordingView view = ViewOf(rows);
    tavo::RunCalculation(view);
    std::vector<std::string> got;
    for (std::size_t i = 0; i < rows.size(); ++i)
        got.insert(got.end(), view.report.begin() + 7 + 10 * long(i),
                   view.report.begin() + 16 + 10 * long(i));
    EXPECT_EQ(got, blocks);
    EXPECT_EQ(view.steps, stepsAlone);
    EXPECT_EQ(view.events.back(), "store");
}

// A stop requested at a step ends the run there, quietly, and so does a step
// that throws, with what it threw; either way the sheets measured ahead stop
// too and no further step is taken.
TEST_F(CalculationRun, AStopEndsTheRunAtItsStepAndStopsTheSheetsMeasuredAhead)
{
    // A type that is no tavo::Error, so the run has to let through an exception it knows nothing
    // about.
    struct Thrown { };
    std::vector<std::string> rows;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"})
        rows.push_back(Sheet(name, 300, 200, 7000, SheetForm::Rle8));
    // 301 steps a sheet: the second sheet takes 302 to 602, the third 603 to
    // 903, while the sheets after it are being measured.
    for (const bool throwing : {false, true}) {
        // One stop falls in each of the first three sheets: stopAt / 301 gives the sheets already
        // finished, 0, 1 and 2. Step 350 is the 49th of the second sheet, step 700 the 98th of the
        // third.
        for (const long stopAt : {1L, 350L, 700L}) {
            SCOPED_TRACE(std::string(throwing ? "a step throws" : "a stop is requested") +
                         " at step " + std::to_string(stopAt));
            RecordingView view = ViewOf(rows);
            std::stop_source stop;
            view.onStep = [&view, &stop, stopAt, throwing] {
                if (view.steps != stopAt)
                    return;
                if (throwing)
                    throw Thrown{};
                stop.request_stop();
            };
            if (throwing)
                EXPECT_THROW(tavo::RunCalculation(view, stop.get_token()), Thrown);
            else
                EXPECT_NO_THROW(tavo::RunCalculation(view, stop.get_token()));
            EXPECT_EQ(view.steps, stopAt);
            // The last 3 lines are the name, width and height, written before the column steps
            // begin; the black count must wait for them. At step 350 that makes 6 + 10 + 3 = 19
            // lines.
            EXPECT_EQ(view.report.size(), 6u + 10u * std::size_t(stopAt / 301) + 3u);
            EXPECT_FALSE(view.stored);
            EXPECT_EQ(view.statuses.back(), "Sto processando l'immagine " +
                                                std::to_string(stopAt / 301 + 1) + " di 4 ...");
        }
    }
}

// A stop from another thread, at any moment of a run with sheets measured
// ahead, ends it quietly with a prefix of its whole report. (Raced for real:
// worth running under ThreadSanitizer.)
TEST_F(CalculationRun, AStopFromAnotherThreadEndsTheRunWithAPrefixOfItsReport)
{
    std::vector<std::string> rows;
    for (int i = 0; i < 6; ++i)
        rows.push_back(Sheet("r" + std::to_string(i) + ".bmp", 300, 200 + i, 5000L * i,
                             i % 2 == 0 ? SheetForm::Rle8 : SheetForm::Mono1));
    RecordingView whole = ViewOf(rows);
    tavo::RunCalculation(whole);
    // Where a delay lands in the run depends on the machine, so the checks below must hold for any
    // moment, even one after the run has ended.
    for (const int delayUs : {0, 50, 300, 1000, 3000, 10000}) {
        SCOPED_TRACE(delayUs);
        RecordingView view = ViewOf(rows);
        // Declared before the thread that refers to it, so it is destroyed only after that thread
        // has been joined.
        std::stop_source stop;
        std::jthread stopper([&stop, delayUs] {
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
            stop.request_stop();
        });
        EXPECT_NO_THROW(tavo::RunCalculation(view, stop.get_token()));
        stopper.join();
        // std::equal is given no end for the whole report, so the size has to be checked first.
        ASSERT_LE(view.report.size(), whole.report.size());
        EXPECT_TRUE(std::equal(view.report.begin(), view.report.end(), whole.report.begin()));
        // The full report and the stored result go together: a stop that comes too late leaves
        // both, one in time leaves neither.
        EXPECT_EQ(view.stored, view.report.size() == whole.report.size());
    }
}

// Inside one run-length row of megabytes of codes, the stop is seen within a
// bounded stretch of them: stopped at its first step, the run ends before it
// reaches the damage at the end of the row.
TEST_F(CalculationRun, AStopIsSeenInsideOneLongRunLengthRow)
{
    constexpr int kWidth = 1 << 20;
    // Alternating pixels leave no run longer than one, so the codes cannot shrink the row much;
    // the size check below demands over 524288 bytes for its 1048576 pixels.
    Mask mask = Mask::Blank(kWidth, 1);
    for (std::size_t i = 0; i < mask.black.size(); i += 2)
        mask.black[i] = true;
    std::string bytes = tavo::testing::WriteSheet(mask, SheetForm::Rle8);
    ASSERT_GT(bytes.size(), std::size_t(kWidth) / 2);
    bytes.resize(bytes.size() - 64); // the codes end inside the row
    const std::string path = (dir_ / "long-row.bmp").string();
    tavo::testing::WriteFile(path, bytes);

    // Without a stop the same file must fail. This shows that the quiet run below ended before the
    // cut, not that the cut does no harm.
    RecordingView damaged = ViewOf({path});
    EXPECT_THROW(tavo::RunCalculation(damaged), tavo::Error);

    RecordingView view = ViewOf({path});
    std::stop_source stop;
    view.onStep = [&stop] { stop.request_stop(); };
    EXPECT_NO_THROW(tavo::RunCalculation(view, stop.get_token()));
    EXPECT_EQ(view.steps, 1);
    EXPECT_FALSE(view.stored);
}

} // namespace
