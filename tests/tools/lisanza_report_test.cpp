// End to end: lisanza-report over generated sheets, its bytes compared with the
// report and the nameplate page expected for them.

#include <gtest/gtest.h>

#include <QLocale>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "measure/locale/locale_loader.h"
#include "measure/product.h"
#include "measure/text/date_text.h"
#include "output/nameplate_page.h"
#include "testing/sheet_writer.h"
#include "testing/report_folder.h"
#include "testing/report_run.h"

namespace {

namespace fs = std::filesystem;
using tavo::testing::Mask;
using tavo::testing::SheetForm;

using Outcome = tavo::testing::ReportOutcome;
using tavo::testing::ReadAll;

class LisanzaReport : public tavo::testing::ReportFolder {
protected:
    // Unlike the folder's own sheets, the black pixels are spread: every 7th
    // pixel in mask order, wrapping.
    std::string Sheet(const std::string& name, int w, int h, long black, SheetForm form)
    {
        Mask mask = Mask::Blank(w, h);
        for (long i = 0; i < black; ++i)
            mask.black[std::size_t(i * 7 % (long(w) * h))] = true;
        return File(name, tavo::testing::WriteSheet(mask, form));
    }

    Outcome Run(const std::string& locale, const std::vector<std::string>& words)
    {
        return tavo::testing::RunReport(LISANZA_REPORT, "LC_ALL=" + locale, words, dir_);
    }
};

std::string Joined(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

std::string TodayIn(const char* localeName)
{
    return tavo::DateToStr(tavo::Today(), tavo::LocaleSettingsFrom(QLocale(localeName)));
}

TEST_F(LisanzaReport, PrintsTheReportBytesUnderEitherSeparator)
{
    const std::string a = Sheet("a.bmp", 100, 100, 1000, SheetForm::Mono1);
    const std::string b = Sheet("b.bmp", 200, 100, 0, SheetForm::Rle8);
    struct Case {
        const char* locale;
        const char* qtLocale;
        const char* ratio;
        const char* black;
        const char* total;
        const char* average;
    };
    for (const Case& c : {Case{"C", "C", "0.1", "0.001", "0.03", "66.6666666666667"},
                          Case{"it_IT.UTF-8", "it_IT", "0,1", "0,001", "0,03",
                               "66,6666666666667"}}) {
        SCOPED_TRACE(c.locale);
        const Outcome outcome = Run(c.locale, {"--code", "Q10", a, b});
        EXPECT_EQ(outcome.status, 0);
        // b's blank holds stretches of near-black colours, none pure black: a
        // note says so on standard error, and the report keeps its bytes.
        EXPECT_EQ(outcome.err, "lisanza-report: sheet 2 (" + b + "): almost no pure black (0 of "
                               "20000 pixels) but 4700 dark ones (luma at most 127): a grey or "
                               "colour scan? try --threshold otsu\n");
        const std::vector<std::string> lines = {
            std::string("TAVO 1.2 - by Orvanni - ") + tavo::kMakerHost,
            "Calcolo della lisanza (teoria 1.0) - " + TodayIn(c.qtLocale),
            std::string(40, '-'), "", "N. di files processati: 2", "",
            "#1 - Nome file: " + a, "Larghezza immagine: 100px", "Altezza immagine: 100px",
            "Nero: 1000 px", "Totale: 10000 px",
            "Rapporto scritto / foglio: " + std::string(c.ratio),
            "Lisanza: " + std::string(c.locale[0] == 'C' ? "0.2" : "0,2") + " VoK = 200 mVoK",
            "", std::string(19, '-'), "",
            "#2 - Nome file: " + b, "Larghezza immagine: 200px", "Altezza immagine: 100px",
            "Nero: 0 px", "Totale: 20000 px", "Rapporto scritto / foglio: 0",
            "Lisanza: 0 VoK = 0 mVoK", "", std::string(19, '-'), "",
            "Scritto: " + std::string(c.black) + " Mpx",
            "Totale: " + std::string(c.total) + " Mpx",
            "Lisanza media: " + std::string(c.average) + " mVoK"};
        EXPECT_EQ(outcome.out, Joined(lines));
    }
}

TEST_F(LisanzaReport, AFailureKeepsTheReportSoFarAndSaysWhy)
{
    const std::string good = Sheet("good.bmp", 2, 2, 1, SheetForm::Rgb24);
    const std::string bad = (dir_ / "bad.bmp").string();
    tavo::testing::WriteFile(bad, "XX-not-a-bitmap");
    const Outcome outcome = Run("C", {good, bad, good});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "lisanza-report: sheet 2 (" + bad + "): Bitmap image is not valid.\n");
    EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 16);
    EXPECT_TRUE(outcome.out.ends_with(std::string(19, '-') + "\r\n\r\n"));
}

TEST_F(LisanzaReport, WritesTheNameplatePageOfTheCalculation)
{
    // 50 000 000 pixels over three sheets, 1 312 500 of them black.
    const std::string a = Sheet("a.bmp", 5000, 4000, 1312500, SheetForm::Mono1);
    const std::string b = Sheet("b.bmp", 5000, 3000, 0, SheetForm::Mono1);
    const std::string c = Sheet("c.bmp", 3000, 5000, 0, SheetForm::Rle8);
    const std::string page = (dir_ / "page.htm").string();
    const Outcome outcome = Run("it_IT.UTF-8", {"--code", "Q10", "--html", page, a, b, c});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::vector<std::string> expected = tavo::NameplatePage(
        {"52,5 mVok", "3", "1,3125 Mpx", "Q10"}, TodayIn("it_IT"));
    EXPECT_EQ(ReadAll(page), Joined(expected));
}

// The report and the page are written under the locale that each category of
// the environment chooses: the numbers follow LC_NUMERIC, the date LC_TIME.
TEST_F(LisanzaReport, NumbersAndDateFollowTheirOwnCategories)
{
    const std::string a = Sheet("a.bmp", 2, 2, 1, SheetForm::Mono1);
    struct Case {
        const char* environment;
        const char* numeric;   // the Qt locale of each part
        const char* time;
        const char* lisanza;
    };
    for (const Case& c : {Case{"LANG=it_IT.UTF-8 LC_TIME=C", "it_IT", "C", "0,5"},
                          Case{"LANG=it_IT.UTF-8 LC_NUMERIC=POSIX", "C", "it_IT", "0.5"},
                          Case{"LC_TIME=it_IT.UTF-8", "C", "it_IT", "0.5"},
                          Case{"LANG=C LC_NUMERIC=it_IT.UTF-8 LC_ALL=", "it_IT", "C", "0,5"}}) {
        SCOPED_TRACE(c.environment);
        const Outcome outcome = tavo::testing::RunReport(LISANZA_REPORT, c.environment, {a}, dir_);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const std::string date = "\r\nCalcolo della lisanza (teoria 1.0) - " + TodayIn(c.time);
        EXPECT_NE(outcome.out.find(date + "\r\n"), std::string::npos) << outcome.out;
        const std::string lisanza = "\r\nLisanza: " + std::string(c.lisanza) + " VoK = 500 mVoK";
        EXPECT_NE(outcome.out.find(lisanza + "\r\n"), std::string::npos) << outcome.out;
    }
}

// A name holding control bytes cannot forge report lines or break a message:
// each such byte shows as "?", while the file is read by its real name.
TEST_F(LisanzaReport, ControlBytesOfANameShowAsQuestionMarks)
{
    const std::string forged = Sheet("a\r\nLisanza media: 9 mVoK\x7f.bmp", 2, 2, 1,
                                     SheetForm::Mono1);
    const std::string missing = (dir_ / "b\x1b[31m\t.bmp").string();
    const Outcome outcome = Run("C", {forged, missing});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.out.find("\r\n#1 - Nome file: " + (dir_ / "a??Lisanza media: 9 mVoK?.bmp")
                                                            .string() + "\r\nLarghezza"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("\r\nNero: 1 px\r\n"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("\nLisanza media"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.err,
              "lisanza-report: Cannot open file " + (dir_ / "b?[31m?.bmp").string() + ".\n");

    const Outcome page = Run("C", {"--html", (dir_ / "no\nfolder" / "p.htm").string(), forged});
    EXPECT_EQ(page.status, 1);
    EXPECT_EQ(page.err, "lisanza-report: Cannot create file " +
                            (dir_ / "no?folder" / "p.htm").string() + ".\n");
}

TEST_F(LisanzaReport, StandardOutputThatCannotBeWrittenIsAFailureWithItsMessage)
{
    const std::string a = Sheet("a.bmp", 2, 2, 1, SheetForm::Mono1);
    const Outcome outcome =
        tavo::testing::RunReport(LISANZA_REPORT, "LC_ALL=C", {a}, dir_, "", "/dev/full");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "lisanza-report: standard output: Stream write error.\n");
}

// Under a file-size limit, the report fits and the page does not: whether
// SIGXFSZ was ignored already or not, the page's write fails as a write, the
// old file comes through byte for byte, a page that did not exist stays
// absent, and no temporary file is left behind.
TEST_F(LisanzaReport, APageThatCannotBeWrittenWholeLeavesTheOldFileAsItWas)
{
    const std::string a = Sheet("a.bmp", 2, 2, 1, SheetForm::Mono1);
    const std::string old = "<html>the old page</html>\r\n";
    // 1024 bytes: two blocks of 512 under sh.
    for (const std::string limit : {"trap '' XFSZ; ulimit -f 2;", "ulimit -f 2;"}) {
        for (const bool existed : {true, false}) {
            SCOPED_TRACE(limit + (existed ? " over an old page" : " a new page"));
            const fs::path page = dir_ / "page.htm";
            fs::remove(page);
            if (existed)
                tavo::testing::WriteFile(page.string(), old);
            const Outcome outcome = tavo::testing::RunReport(
                LISANZA_REPORT, "LC_ALL=C", {"--html", page.string(), a}, dir_, limit);
            EXPECT_EQ(outcome.status, 1);
            EXPECT_EQ(outcome.err,
                      "lisanza-report: page " + page.string() + ": Stream write error.\n");
            EXPECT_TRUE(outcome.out.ends_with(" mVoK\r\n")) << outcome.out;
            if (existed) {
                EXPECT_EQ(Entries(), (std::vector<std::string>{"a.bmp", "err", "out", "page.htm"}));
                EXPECT_EQ(ReadAll(page), old);
            } else {
                EXPECT_EQ(Entries(), (std::vector<std::string>{"a.bmp", "err", "out"}));
            }
        }
    }
}

// A page sent to a descriptor or a FIFO is written into it, after what the
// descriptor already holds, and never put in the place of the file behind it.
TEST_F(LisanzaReport, APageToStandardOutputOrAFifoIsWrittenInPlace)
{
    const std::string a = Sheet("a.bmp", 2, 2, 1, SheetForm::Mono1);
    const std::string pagePath = (dir_ / "page.htm").string();
    ASSERT_EQ(Run("C", {"--html", pagePath, a}).status, 0);
    const std::string page = ReadAll(pagePath);
    const std::string report = Run("C", {a}).out;
    ASSERT_TRUE(page.starts_with("<!DOCTYPE")) << page;

    const Outcome toStdout = Run("C", {"--html", "/dev/stdout", a});
    EXPECT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, report + page);

    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadAll(fifo); });
    const Outcome toFifo = Run("C", {"--html", fifo.string(), a});
    // A tool that never opened the FIFO would leave the reader waiting for a
    // writer: be that writer for a moment.
    const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0)
        ::close(writer);
    reader.join();
    EXPECT_EQ(toFifo.status, 0) << toFifo.err;
    EXPECT_EQ(received, page);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
}

// The tool is one program: a copy of it alone runs under any locale and writes
// the page.
TEST_F(LisanzaReport, ACopyOfTheToolAloneRunsAndWritesThePage)
{
    const fs::path copy = dir_ / "lisanza-report";
    fs::copy_file(LISANZA_REPORT, copy);
    const std::string a = Sheet("a.bmp", 2, 2, 1, SheetForm::Mono1);
    const std::string page = (dir_ / "page.htm").string();
    const Outcome outcome = tavo::testing::RunReport(copy, "LC_ALL=it_IT.UTF-8",
                                                     {"--html", page, a}, dir_);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("\r\nLisanza: 0,5 VoK = 500 mVoK\r\n"), std::string::npos);
    EXPECT_NE(ReadAll(page).find("500 mVok</span></td>\r\n"), std::string::npos);
}

} // namespace
