#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace tavo {

// Measures the next sheet of a run on a second thread while the run reports
// the one before it. The run takes the outcome in the order it would have met
// it measuring in place: the load (its size or its failure) before the sheet's
// first lines, then the count (or its failure) with exactly as many column
// steps, which the run takes on its own thread while it waits, so a step that
// stops the run stops the measuring too.
//
// One thread serves the whole run and keeps its read buffer from sheet to sheet.
class SheetAhead {
public:
    SheetAhead() = default;
    ~SheetAhead(); // stops a sheet in the middle at its next column step, and the thread
    SheetAhead(const SheetAhead&) = delete;
    SheetAhead& operator=(const SheetAhead&) = delete;

    // Starts measuring path. The sheet before must have been taken in full
    // (TakeCount returned or threw), or none given yet.
    void Begin(const std::string& path);

    // Whether a sheet was begun and not yet taken in full.
    bool Busy() const { return busy_; }

    struct Size {
        std::int32_t width = 0;
        std::int32_t height = 0;
    };
    // Waits for the load; rethrows its failure, which ends the sheet.
    Size TakeSize();

    // Waits for the count, taking the column steps as they come due; rethrows
    // the count's failure, or whatever a step throws.
    std::int32_t TakeCount(const std::function<void()>& step);

private:
    enum class Stage { Idle, Measuring, Loaded, Counted, Failed };

    void Serve();
    void Measure(const std::string& path);

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Under mutex_:
    std::string path_;
    bool sheetWaiting_ = false;
    bool quit_ = false;
    Stage stage_ = Stage::Idle;
    bool failedInLoad_ = false;
    std::exception_ptr failure_;
    Size size_;
    std::int32_t black_ = 0;
    std::uint64_t stepsDone_ = 0;
    // The run's own:
    bool busy_ = false;
};

} // namespace tavo
