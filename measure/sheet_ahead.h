#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sheet_ref.h"

namespace tavo {

// Measures a run's sheets on threads of their own, a few sheets ahead of the
// one the run reports. The run takes each outcome in the order it would have
// met it measuring in place: the load (its size or its failure) before the
// sheet's first lines, then the count (or its failure) with exactly as many
// column steps, which the run takes on its own thread while it waits, so a
// step that stops the run stops the measuring too.
//
// Each thread takes the lowest sheet offered and not yet taken, so a slow sheet
// on one thread does not hold up the other. The threads keep their read
// buffers from sheet to sheet.
class SheetsAhead {
public:
    explicit SheetsAhead(int threads);
    ~SheetsAhead(); // stops the sheets under way at their next column step, and the threads
    SheetsAhead(const SheetsAhead&) = delete;
    SheetsAhead& operator=(const SheetsAhead&) = delete;

    // Offers the sheet of the given row; rows are offered in increasing order.
    void Offer(std::int32_t row, const SheetRef& sheet);
    // Rows offered so far: 0 to this, less one.
    std::int32_t Offered() const { return offered_; }
    // Whether a thread measures the offered sheets: false when the system
    // refused to start even one, and the caller must measure them itself.
    bool Measuring() const { return !threads_.empty(); }

    struct Size {
        std::int32_t width = 0;
        std::int32_t height = 0;
    };
    // Waits for the load of an offered row; rethrows its failure.
    Size TakeSize(std::int32_t row);

    // Waits for the count of the row whose size was taken, taking the column
    // steps as they come due; rethrows the count's failure, or whatever a step
    // throws. Ends the row.
    std::int32_t TakeCount(std::int32_t row, const std::function<void()>& step);

private:
    enum class Stage { Offered, Measuring, Loaded, Counted, Failed };

    struct Sheet {
        SheetRef ref;
        Stage stage = Stage::Offered; // under mutex_
        bool failedInLoad = false;
        std::exception_ptr failure;
        Size size;
        std::int32_t black = 0;
        // Counted at every column step, without the lock; a line of its own.
        alignas(64) std::atomic<std::uint64_t> stepsDone = 0;
    };

    void Serve();
    void Measure(Sheet& sheet);
    Sheet& Find(std::int32_t row);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::int32_t, std::unique_ptr<Sheet>> sheets_; // offered and not yet ended
    std::atomic<bool> quit_ = false; // also read at every column step
    std::vector<std::thread> threads_;
    const int threadCount_;
    bool refused_ = false;     // the system refused a thread: no more are asked for
    std::int32_t offered_ = 0; // the run's own
};

} // namespace tavo
