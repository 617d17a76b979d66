// A run whose measuring threads the system refuses (a process or thread limit),
// every one or all but the first, measures what no thread takes on its own
// thread and still gives the whole report, the very report of a run with its
// threads; so does the measuring pool taken without column steps, as the
// headless report takes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "measure/run/calculation.h"
#include "measure/run/measuring_pool.h"
#include "testing/report_view.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

// For as long as it lives, the system gives the measuring threads only the
// first `given` asked for, and refuses the rest.
class ThreadLimit {
public:
    explicit ThreadLimit(int given)
    {
        MeasuringPool::SetThreadStarter([this, given](std::function<void(std::stop_token)> work) {
            if (asked_++ >= given)
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            return std::jthread(std::move(work));
        });
    }
    ~ThreadLimit() { MeasuringPool::SetThreadStarter({}); }
    ThreadLimit(const ThreadLimit&) = delete;
    ThreadLimit& operator=(const ThreadLimit&) = delete;

    int Asked() const { return asked_; }

private:
    int asked_ = 0;
};

struct Sheets {
    TempDir dir;
    std::vector<std::string> paths;
    std::vector<std::int32_t> widths;
    std::vector<std::int32_t> counts;
};

// Three sheets in three forms, with 5, 12 and no black pixels; and as many
// again, so that a thread the system gave has sheets to take beside the run.
void WriteSheets(Sheets& sheets)
{
    Mask five = Mask::Blank(7, 3);
    for (int i = 0; i < 5; ++i)
        five.black[std::size_t(i) * 4] = true;
    Mask twelve = Mask::Blank(30, 20);
    for (int i = 0; i < 12; ++i)
        twelve.black[std::size_t(i) * 37] = true;
    const std::string forms[] = {
        sheets.dir.Write("five.bmp", WriteSheet(five, SheetForm::Mono1)),
        sheets.dir.Write("twelve.bmp", WriteSheet(twelve, SheetForm::Rle8)),
        sheets.dir.Write("blank.bmp", WriteSheet(Mask::Blank(9, 9), SheetForm::Rgb24)),
    };
    for (int round = 0; round < 2; ++round) {
        sheets.paths.insert(sheets.paths.end(), std::begin(forms), std::end(forms));
        sheets.widths.insert(sheets.widths.end(), {7, 30, 9});
        sheets.counts.insert(sheets.counts.end(), {5, 12, 0});
    }
}

std::vector<std::string> Report(const Sheets& sheets)
{
    ReportView view;
    for (const std::string& path : sheets.paths)
        view.sheets.push_back(SheetRef{path});
    RunCalculation(view);
    EXPECT_TRUE(view.stored);
    return view.report;
}

class CalculationWithoutThreads : public ::testing::TestWithParam<int> { };

TEST_P(CalculationWithoutThreads, TheRunMeasuresWhatNoThreadTakes)
{
    Sheets sheets;
    WriteSheets(sheets);
    const std::vector<std::string> withThreads = Report(sheets);
    ASSERT_EQ(withThreads.size(), 6 + 10 * sheets.paths.size() + 3);
    EXPECT_EQ(withThreads[9], "Nero: 5 px");
    EXPECT_EQ(withThreads[19], "Nero: 12 px");
    EXPECT_EQ(withThreads[29], "Nero: 0 px");

    const int given = GetParam();
    const ThreadLimit limit(given);
    EXPECT_EQ(Report(sheets), withThreads);
    // Once refused, the run asks for no more.
    EXPECT_EQ(limit.Asked(), std::min(given + 1, MeasuringPool::MachineThreads()));
}

TEST_P(CalculationWithoutThreads, ThePoolTakenWithoutStepsMeasuresWhatNoThreadTakes)
{
    Sheets sheets;
    WriteSheets(sheets);
    const int given = GetParam();
    const ThreadLimit limit(given);
    MeasuringPool pool(4);
    for (std::size_t row = 0; row < sheets.paths.size(); ++row)
        pool.Offer(std::int32_t(row), SheetRef{sheets.paths[row]});
    for (std::size_t row = 0; row < sheets.paths.size(); ++row) {
        EXPECT_EQ(pool.TakeSize(std::int32_t(row)).width, sheets.widths[row]) << row;
        EXPECT_EQ(pool.TakeCount(std::int32_t(row), {}), sheets.counts[row]) << row;
    }
    EXPECT_EQ(limit.Asked(), given + 1);
}

INSTANTIATE_TEST_SUITE_P(Calculation, CalculationWithoutThreads, ::testing::Values(0, 1),
    [](const ::testing::TestParamInfo<int>& info) {
        return info.param == 0 ? std::string("EveryThreadRefused")
                               : std::string("AllButTheFirstRefused");
    });

} // namespace
