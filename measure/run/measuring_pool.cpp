/*
 * Loads and counts sheets on worker threads ahead of the run that asks for them, and hands the
 * outcomes back row by row. Offer files a sheet under its row, Serve claims the lowest waiting
 * one, and Measure moves it through its stages under mutex_, with changed_ announcing each
 * outcome. TakeSize and then TakeCounted wait for those stages on the run's thread. With no thread
 * running, the same two calls load and count the sheet themselves through inPlace_.
 */
#include "measure/run/measuring_pool.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "measure/grey_note.h"
#include "measure/sheet_tally.h"

namespace tavo {

namespace {

MeasuringPool::ThreadStarter& Starter()
{
    static MeasuringPool::ThreadStarter starter;
    return starter;
}

} // namespace

void MeasuringPool::SetThreadStarter(ThreadStarter starter)
{
    Starter() = std::move(starter);
}

int MeasuringPool::MachineThreads()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may give 0 when the number is unknown, which the clamp lifts to 1; 16
    // cores give 4.
    return static_cast<int>(std::clamp(cores, 1u, 4u));
}

MeasuringPool::MeasuringPool(int threads, std::stop_token stop, Reading reading,
                             SheetMargins margins)
    : stop_(std::move(stop)), threadCount_(threads), reading_(reading), margins_(margins)
{
}

MeasuringPool::Counted MeasuringPool::Count(const SheetPicture& picture, Reading reading,
                                            const std::function<void()>& step,
                                            const std::function<void()>& stopOnly)
{
    if (reading == Reading::Histogram) {
        SheetTally tally = TallySheet(picture, step);
        return {tally.black, tally.histogram};
    }
    Counted counted{CountWrittenPixels(picture, step), std::nullopt};
    // The second read gets stopOnly: with step, the sheet's columns would be reported twice.
    if (reading == Reading::DarkLook
        && AlmostNoBlack(counted.black, PixelsOf(picture.Width(), picture.Height())))
        counted.histogram = TallySheet(picture, stopOnly).histogram;
    return counted;
}

MeasuringPool::Counted MeasuringPool::Count(const SheetPicture& picture, Reading reading,
                                            const SheetMargins& margins,
                                            const std::function<void()>& step,
                                            const std::function<void()>& stopOnly)
{
    if (margins.IsNone())
        return Count(picture, reading, step, stopOnly);
    const SheetRegion region = MarginRegion(picture, margins);
    if (reading == Reading::Black)
        return {CountBlackInRegion(picture, region, step), std::nullopt, region};
    if (reading == Reading::DarkLook && RegionBlackIsFast(picture)) {
        // As for the whole sheet: the histogram in a second read, for a
        // region almost without black.
        Counted counted{CountBlackInRegion(picture, region, step), std::nullopt, region};
        if (AlmostNoBlack(counted.black, PixelsOf(region.width, region.height)))
            counted.histogram = TallySheetRegion(picture, region, stopOnly).histogram;
        return counted;
    }
    // Elsewhere a region's read costs much the same with its histogram as
    // without: DarkLook takes it in the one read, and keeps it only for a
    // region almost without black.
    SheetTally tally = TallySheetRegion(picture, region, step);
    Counted counted{tally.black, std::nullopt, region};
    // Black has returned above, so the test after || decides for DarkLook alone.
    if (reading == Reading::Histogram
        || AlmostNoBlack(counted.black, PixelsOf(region.width, region.height)))
        counted.histogram = tally.histogram;
    return counted;
}

MeasuringPool::~MeasuringPool()
{
    // All at once, so that no thread measures on while another is joined.
    for (std::jthread& thread : threads_)
        thread.request_stop();
    // Clearing joins the threads here, while the sheets, mutex_ and changed_ they use until they
    // return still exist.
    threads_.clear();
}

void MeasuringPool::Offer(std::int32_t row, const SheetRef& sheetRef)
{
    auto sheet = std::make_unique<Sheet>();
    sheet->ref = sheetRef;
    {
        const std::lock_guard lock(mutex_);
        sheets_.emplace(row, std::move(sheet));
    }
    // Where OfferAhead goes on: of 20 rows, a call for row 0 offers rows 0 to 8, and the next for
    // row 1 offers row 9 alone. It is read and written on the run's thread, so it needs no lock.
    offered_ = row + 1;
    // Threads start as the first sheets come. A thread the system refuses (a
    // process or thread limit) is done without: the others measure, and with
    // none at all the sheets are measured in place.
    if (!refused_ && static_cast<int>(threads_.size()) < threadCount_) {
        try {
            auto serve = [this](std::stop_token stop) { Serve(stop); };
            threads_.push_back(Starter() ? Starter()(serve) : std::jthread(serve));
            // No notify is needed: a new thread tests for offered sheets before it sleeps, so it
            // finds this one.
            return;
        } catch (const std::system_error&) {
            refused_ = true;
        }
    }
    changed_.notify_all();
}

void MeasuringPool::Serve(const std::stop_token& stop)
{
    SheetPicture picture;
    for (;;) {
        Sheet* next = nullptr;
        {
            std::unique_lock lock(mutex_);
            // The wait returns the predicate's value, so found is false just when a stop came with
            // no sheet at Offered. If one is still there it is loaded, and the stop is met at a
            // column step of its count.
            const bool found = changed_.wait(lock, stop, [&] {
                for (auto& [row, sheet] : sheets_) {
                    if (sheet->stage == Stage::Offered) {
                        next = sheet.get();
                        return true;
                    }
                }
                return false;
            });
            if (!found)
                return; // stopped
            // Claimed under the same lock as the search, so two threads cannot pick one sheet. The
            // pointer stays good without the lock, since the run erases a row only after its
            // outcome is set.
            next->stage = Stage::Measuring;
        }
        try {
            Measure(*next, picture, stop);
        } catch (const RunStopped&) {
            return;
        }
    }
}

void MeasuringPool::Measure(Sheet& sheet, SheetPicture& picture, const std::stop_token& stop)
{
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

    // Counted here and replayed by TakeCounted, so the caller's step function does not run on this
    // thread.
    std::uint64_t steps = 0;
    try {
        Counted counted = Count(
            picture, reading_, margins_,
            [&stop, &steps] {
                ThrowIfStopped(stop);
                ++steps;
            },
            [&stop] { ThrowIfStopped(stop); });
        const std::lock_guard lock(mutex_);
        sheet.counted = std::move(counted);
        sheet.steps = steps;
        // Once this stage is visible the run may erase the sheet, so nothing after the lock's
        // release touches it.
        sheet.stage = Stage::Counted;
    } catch (const RunStopped&) {
        throw;
    } catch (...) {
        const std::lock_guard lock(mutex_);
        sheet.failure = std::current_exception();
        // The steps before the failure are kept: a count that throws after 5 steps still gives the
        // run 5 steps, then the exception.
        sheet.steps = steps;
        sheet.stage = Stage::Failed;
    }
    changed_.notify_all();
}

MeasuringPool::Sheet& MeasuringPool::Find(std::int32_t row)
{
    const auto found = sheets_.find(row);
    if (found == sheets_.end())
        throw std::logic_error("a sheet taken that was not offered");
    return *found->second;
}

MeasuringPool::Size MeasuringPool::TakeSize(std::int32_t row)
{
    std::unique_lock lock(mutex_);
    Sheet& sheet = Find(row);
    if (InPlace()) {
        const SheetRef ref = sheet.ref;
        lock.unlock();
        ThrowIfStopped(stop_);
        try {
            LoadSheet(inPlace_, ref);
        } catch (...) {
            lock.lock();
            sheets_.erase(row);
            throw;
        }
        // The picture stays in inPlace_ for TakeCounted, so the row's count must be taken before
        // the next TakeSize loads over it.
        return {inPlace_.Width(), inPlace_.Height()};
    }
    const bool loaded = changed_.wait(lock, stop_, [&] {
        return sheet.stage != Stage::Offered && sheet.stage != Stage::Measuring;
    });
    if (!loaded)
        throw RunStopped{};
    // A failed count is not reported here: the load did succeed, so the size is returned and
    // TakeCounted throws the failure.
    if (sheet.stage == Stage::Failed && sheet.failedInLoad) {
        const std::exception_ptr failure = sheet.failure;
        sheets_.erase(row);
        std::rethrow_exception(failure);
    }
    return sheet.size;
}

std::int32_t MeasuringPool::TakeCount(std::int32_t row, const std::function<void()>& step)
{
    return TakeCounted(row, step).black;
}

MeasuringPool::Counted MeasuringPool::TakeCounted(std::int32_t row,
                                                  const std::function<void()>& step)
{
    // The step runs before the stop test, so a stop requested by the step itself ends the count at
    // that step.
    const auto takeStep = [this, &step] {
        if (step)
            step();
        ThrowIfStopped(stop_);
    };
    std::unique_lock lock(mutex_);
    Sheet& sheet = Find(row);
    if (InPlace()) {
        sheets_.erase(row);
        lock.unlock();
        return Count(inPlace_, reading_, margins_, takeStep, [this] { ThrowIfStopped(stop_); });
    }
    const bool over = changed_.wait(lock, stop_, [&] {
        return sheet.stage == Stage::Counted || sheet.stage == Stage::Failed;
    });
    if (!over)
        throw RunStopped{};
    const bool failed = sheet.stage == Stage::Failed;
    const std::exception_ptr failure = sheet.failure;
    Counted counted = std::move(sheet.counted);
    const std::uint64_t steps = sheet.steps;
    sheets_.erase(row);
    lock.unlock();
    // The steps run without the lock, so a slow one holds up no measuring thread. If one throws,
    // the row is already erased and the step's exception goes out in place of any failure of the
    // count.
    for (std::uint64_t i = 0; i < steps; ++i)
        takeStep();
    if (failed)
        std::rethrow_exception(failure);
    return counted;
}

} // namespace tavo
