// lisanza-report and its Qt module: the executable holds no Qt, runs in the C
// locale without the module, and stops with a clear message when it needs the
// module and cannot load it.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "report_run.h"
#include "sheet_writer.h"

namespace {

namespace fs = std::filesystem;

using Outcome = tavo::testing::ReportOutcome;

// A copy of lisanza-report alone in a directory of its own, with a sheet.
class LisanzaReportAlone : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() /
               ("tavo-report-alone-" + std::string(::testing::UnitTest::GetInstance()
                                                       ->current_test_info()
                                                       ->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::copy_file(LISANZA_REPORT, dir_ / "lisanza-report");
        sheet_ = (dir_ / "sheet.bmp").string();
        tavo::testing::Mask mask = tavo::testing::Mask::Blank(3, 2);
        mask.black[1] = true;
        tavo::testing::WriteFile(sheet_,
                                 tavo::testing::WriteSheet(mask, tavo::testing::SheetForm::Mono1));
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The copy over the sheet, after the words.
    Outcome Run(const std::string& locale, std::vector<std::string> words)
    {
        words.push_back(sheet_);
        return tavo::testing::RunReport(dir_ / "lisanza-report", locale, words, dir_);
    }

    std::string CannotLoad() const
    {
        return "lisanza-report: cannot load " + (dir_ / LISANZA_REPORT_QT).string() + ": ";
    }

    fs::path dir_;
    std::string sheet_;
};

TEST_F(LisanzaReportAlone, RunsInTheCLocaleWithoutItsModule)
{
    const Outcome outcome = Run("C", {"--code", "Q1"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.out.starts_with("TAVO 1.2 - by Orvanni - ")) << outcome.out;
    EXPECT_NE(outcome.out.find("\r\nNero: 1 px\r\n"), std::string::npos) << outcome.out;
}

// Neither another locale nor the nameplate page may go ahead without the
// module: no report in other number texts, no page, exit status 2.
TEST_F(LisanzaReportAlone, StopsBeforeAnyOutputWhenItNeedsTheMissingModule)
{
    const std::string page = (dir_ / "page.htm").string();
    struct Case {
        std::string locale;
        std::vector<std::string> words;
    };
    for (const Case& c : {Case{"it_IT.UTF-8", {}}, Case{"C.UTF-8", {}},
                          Case{"C", {"--html", page}}}) {
        SCOPED_TRACE(c.locale + (c.words.empty() ? "" : " --html"));
        const Outcome outcome = Run(c.locale, c.words);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_TRUE(outcome.err.starts_with(CannotLoad())) << outcome.err;
        EXPECT_NE(outcome.err.find("No such file"), std::string::npos) << outcome.err;
        EXPECT_FALSE(fs::exists(page));
    }
}

TEST_F(LisanzaReportAlone, StopsWhenTheModuleLacksItsEntryPoints)
{
    // Some other shared object standing in the module's place: the C++ library.
    Dl_info info{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&std::terminate), &info), 0);
    ASSERT_TRUE(fs::path(info.dli_fname).filename().string().starts_with("libstdc++"))
        << info.dli_fname;
    fs::copy_file(info.dli_fname, dir_ / LISANZA_REPORT_QT);
    const Outcome outcome = Run("it_IT.UTF-8", {});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(outcome.err.starts_with(CannotLoad())) << outcome.err;
    EXPECT_NE(outcome.err.find("tavo_report_qt_load_locale_settings"), std::string::npos)
        << outcome.err;
}

// The start-up cost this split saves: the executable must not bring Qt (or
// the ICU that Qt brings) into every run.
TEST(LisanzaReportLinks, NoQtNorIcu)
{
    const std::string command = std::string("ldd '") + LISANZA_REPORT + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_TRUE(pipe);
    std::string libraries;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        libraries.append(buffer, n);
    ASSERT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libQt"), std::string::npos) << libraries;
    EXPECT_EQ(libraries.find("libicu"), std::string::npos) << libraries;
}

} // namespace
