/*
 * Loads and counts sheets on worker threads while the run is still busy with earlier rows. A sheet
 * passes from Offer through Serve and Measure, and its stage, guarded by mutex_, tells TakeSize
 * and TakeCount what is ready. Column steps travel apart from the stage: the thread adds to the
 * atomic stepsDone, and TakeCount calls the run's step function for them while the count is still
 * going. Setting quit_ ends the threads.
 */
#include "sheet_ahead.h"

#include <chrono>
#include <stdexcept>
#include <system_error>

#include "sheet.h"

namespace tavo {

namespace {

// Thrown from a column step of a thread's count when the run has gone.
struct Abandoned { };

} // namespace

SheetsAhead::SheetsAhead(int threads) : threadCount_(threads) {}

SheetsAhead::~SheetsAhead()
{
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock although it is atomic: otherwise a thread between testing quit_ and
        // falling asleep could miss the notify, and join would wait forever.
        quit_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void SheetsAhead::Offer(std::int32_t row, const SheetRef& sheetRef)
{
    auto sheet = std::make_unique<Sheet>();
    sheet->ref = sheetRef;
    {
        const std::lock_guard lock(mutex_);
        sheets_.emplace(row, std::move(sheet));
    }
    offered_ = row + 1;
    // Threads start as the first sheets come. A thread the system refuses (a
    // process or thread limit) is done without: the others measure, and with
    // none at all the run measures in place (see Measuring).
    if (!refused_ && static_cast<int>(threads_.size()) < threadCount_) {
        try {
            threads_.emplace_back([this] { Serve(); });
            return;
        } catch (const std::system_error&) {
            refused_ = true;
        }
    }
    changed_.notify_all();
}

void SheetsAhead::Serve()
{
    for (;;) {
        Sheet* next = nullptr;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] {
                // Tested first, so sheets still waiting are left unmeasured at the end.
                if (quit_)
                    return true;
                for (auto& [row, sheet] : sheets_) {
                    if (sheet->stage == Stage::Offered) {
                        next = sheet.get();
                        return true;
                    }
                }
                return false;
            });
            if (quit_)
                return;
            next->stage = Stage::Measuring;
        }
        Measure(*next);
    }
}

void SheetsAhead::Measure(Sheet& sheet)
{
    SheetPicture picture;
    try {
        LoadSheet(picture, sheet.ref);
    } catch (...) {
        {
            const std::lock_guard lock(mutex_);
            sheet.failure = std::current_exception();
            sheet.failedInLoad = true;
            sheet.stage = Stage::Failed;
        }
        changed_.notify_all();
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        sheet.size = {picture.Width(), picture.Height()};
        sheet.stage = Stage::Loaded;
    }
    changed_.notify_all();

    try {
        const std::int32_t black = CountWrittenPixels(picture, [this, &sheet] {
            // Relaxed is enough, as the flag guards no other data; a thread in the middle of a
            // count leaves here, at its next step.
            if (quit_.load(std::memory_order_relaxed))
                throw Abandoned{};
            sheet.stepsDone.fetch_add(1, std::memory_order_relaxed);
        });
        const std::lock_guard lock(mutex_);
        sheet.black = black;
        sheet.stage = Stage::Counted;
    } catch (const Abandoned&) {
        // The destructor has set quit_, so no run waits for this sheet and its stage can stay at
        // Loaded.
        return;
    } catch (...) {
        const std::lock_guard lock(mutex_);
        sheet.failure = std::current_exception();
        sheet.stage = Stage::Failed;
    }
    changed_.notify_all();
}

SheetsAhead::Sheet& SheetsAhead::Find(std::int32_t row)
{
    const auto found = sheets_.find(row);
    if (found == sheets_.end())
        throw std::logic_error("a sheet taken that was not offered");
    return *found->second;
}

// Needs a running thread, since the wait has no time limit and nothing here loads in place.
SheetsAhead::Size SheetsAhead::TakeSize(std::int32_t row)
{
    std::unique_lock lock(mutex_);
    Sheet& sheet = Find(row);
    changed_.wait(lock, [&] {
        return sheet.stage != Stage::Offered && sheet.stage != Stage::Measuring;
    });
    if (sheet.stage == Stage::Failed && sheet.failedInLoad) {
        const std::exception_ptr failure = sheet.failure;
        sheets_.erase(row);
        std::rethrow_exception(failure);
    }
    return sheet.size;
}

std::int32_t SheetsAhead::TakeCount(std::int32_t row, const std::function<void()>& step)
{
    Sheet* sheet = nullptr;
    {
        const std::lock_guard lock(mutex_);
        sheet = &Find(row);
    }
    std::uint64_t taken = 0;
    bool finished = false;
    while (!finished) {
        {
            std::unique_lock lock(mutex_);
            // Steps add to stepsDone without a notify, so the wait wakes by itself after 10 ms to
            // look. With taken at 40 and stepsDone at 55, this pass runs 15 steps; a timeout with
            // nothing new runs none.
            changed_.wait_for(lock, std::chrono::milliseconds(10), [&] {
                return sheet->stepsDone.load(std::memory_order_relaxed) > taken ||
                       sheet->stage == Stage::Counted || sheet->stage == Stage::Failed;
            });
            // Read before due: in the other order, steps made between the two reads would be lost
            // once finished is true.
            finished = sheet->stage == Stage::Counted || sheet->stage == Stage::Failed;
        }
        // Every step counted before the sheet finished is in stepsDone by now.
        const std::uint64_t due = sheet->stepsDone.load(std::memory_order_relaxed);
        for (; taken < due; ++taken) {
            if (step)
                step(); // may throw: the sheet stays, and goes with the rest
        }
    }
    std::unique_lock lock(mutex_);
    const bool failed = sheet->stage == Stage::Failed;
    const std::exception_ptr failure = sheet->failure;
    const std::int32_t black = sheet->black;
    // Erasing destroys the sheet, so the results are copied out first; a failure is thrown only
    // after the steps made before it have run.
    sheets_.erase(row);
    lock.unlock();
    if (failed)
        std::rethrow_exception(failure);
    return black;
}

} // namespace tavo
