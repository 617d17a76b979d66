// End to end: lisanza-report over generated sheets, its bytes compared with the
// report and the nameplate page expected for them.

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "date_text.h"
#include "locale_loader.h"
#include "nameplate_page.h"
#include "report_run.h"
#include "sheet_writer.h"
#include "web_settings.h"

namespace {

namespace fs = std::filesystem;
using tavo::testing::Mask;
using tavo::testing::SheetForm;

using Outcome = tavo::testing::ReportOutcome;
using tavo::testing::ReadAll;

class LisanzaReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("tavo-report-" + std::string(::testing::UnitTest::GetInstance()
                                                 ->current_test_info()
                                                 ->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Sheet(const std::string& name, int w, int h, long black, SheetForm form)
    {
        Mask mask = Mask::Blank(w, h);
        for (long i = 0; i < black; ++i)
            mask.black[std::size_t(i * 7 % (long(w) * h))] = true;
        const std::string path = (dir_ / name).string();
        tavo::testing::WriteFile(path, tavo::testing::WriteSheet(mask, form));
        return path;
    }

    Outcome Run(const std::string& locale, const std::vector<std::string>& words)
    {
        return tavo::testing::RunReport(LISANZA_REPORT, locale, words, dir_);
    }

    fs::path dir_;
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

TEST(LisanzaReportUsage, MissingSheetsAndUnknownWordsAreUsageErrors)
{
    for (const char* words : {"", "--bogus x.bmp", "--code", "x.bmp --html"}) {
        SCOPED_TRACE(words);
        const std::string command =
            std::string("'" LISANZA_REPORT "' ") + words + " >/dev/null 2>&1";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 2);
    }
}

TEST_F(LisanzaReport, PrintsTheReportBytesUnderEitherSeparator)
{
    const std::string a = Sheet("a.bmp", 100, 100, 1000, SheetForm::Mono1);
    const std::string b = Sheet("b.bmp", 200, 100, 0, SheetForm::Rle8);
    struct Case {
        const char* locale;
        const char* qtLocale;
        const char* ratio;
        const char* written;
        const char* total;
        const char* average;
    };
    for (const Case& c : {Case{"C", "C", "0.1", "0.001", "0.03", "66.6666666666667"},
                          Case{"it_IT.UTF-8", "it_IT", "0,1", "0,001", "0,03",
                               "66,6666666666667"}}) {
        SCOPED_TRACE(c.locale);
        const Outcome outcome = Run(c.locale, {"--code", "Q10", a, b});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        const std::vector<std::string> lines = {
            std::string("TAVO 1.2 - by Orvanni - ") + tavo::web::MakerHost,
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
            "Scritto: " + std::string(c.written) + " Mpx",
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
    EXPECT_EQ(outcome.err, "Bitmap image is not valid.\n");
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

} // namespace
