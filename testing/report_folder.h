#pragma once

// A temporary folder for one test of lisanza-report, with sheets written into it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/sheet_writer.h"
#include "testing/report_run.h"

namespace tavo::testing {

// A usage error: exit status 2, nothing on standard output, the message
// alone on standard error.
inline void ExpectUsageError(const ReportOutcome& outcome, const std::string& message)
{
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "lisanza-report: " + message + "\n");
}

class ReportFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("tavo-report-" + std::string(test->test_suite_name()) + "-" + test->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // A sheet of w x h pixels whose first `black` pixels (in mask order) are black.
    std::string Sheet(const std::string& name, int w, int h, long black,
                      SheetForm form = SheetForm::Rgb24)
    {
        Mask mask = Mask::Blank(w, h);
        for (long i = 0; i < black; ++i)
            mask.black[std::size_t(i)] = true;
        return File(name, WriteSheet(mask, form));
    }

    std::string File(const std::string& name, const std::string& bytes)
    {
        const std::string path = (dir_ / name).string();
        WriteFile(path, bytes);
        return path;
    }

    ReportOutcome Run(const std::vector<std::string>& words, const std::string& locale = "C")
    {
        return RunReport(LISANZA_REPORT, "LC_ALL=" + locale, words, dir_);
    }

    // The names in the test's folder, sorted.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path dir_;
};

} // namespace tavo::testing
