#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "measure/pixels/luma_histogram.h"
#include "measure/sheet.h"
#include "measure/sheet_margins.h"
#include "measure/sheet_ref.h"

namespace tavo {

// Thrown at a column step, or from a wait, once the run's stop is requested;
// caught where the run's work (or a measuring thread's) begins. It is no
// failure: nobody is told of it.
struct RunStopped { };

inline void ThrowIfStopped(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw RunStopped{};
}

// Measures a run's sheets on threads of their own, a few sheets ahead of the
// one the run reports. The run takes each outcome in the order it would have
// met it measuring in place: the load (its size or its failure) before the
// sheet's first lines, then the count (or its failure) with exactly as many
// column steps, which the run takes on its own thread once the count is over.
//
// Each thread takes the lowest sheet offered and not yet taken, so a slow sheet
// on one thread does not hold up the other. The threads keep their read
// buffers from sheet to sheet. When the system refuses every thread (a process
// or thread limit), the sheets are measured in place, on the run's thread, as
// they are taken.
//
// The run's stop token ends every wait of the run at once; the pool's end stops
// its threads at their next column step.
class MeasuringPool {
public:
    // What a sheet's count gives besides its pure-black pixels.
    enum class Reading : std::uint8_t {
        Black,        // nothing: the count alone, as fast as it goes
        DarkLook,     // the luma histogram of a sheet with almost no pure
                      // black (AlmostNoBlack), read a second time for it
        Histogram,    // every sheet's luma histogram, in the count's own read
    };

    struct Counted {
        std::int32_t black = 0;
        std::optional<pixels::LumaHistogram> histogram;
        // Under margins, the region measured (the count and histogram are
        // its own); none for the whole sheet.
        std::optional<SheetRegion> region = {};
    };

    // How many sheets past the one the run takes are offered to the threads:
    // enough that a thread done with a small sheet finds another while a large
    // one holds up the run.
    static constexpr std::int32_t kSheetsAhead = 8;

    // As many threads as the machine has cores, within reason.
    static int MachineThreads();

    // How the measuring threads are started; tests swap it for one the
    // system refuses, in part or in whole. Set it while no pool is alive.
    using ThreadStarter = std::function<std::jthread(std::function<void(std::stop_token)>)>;
    static void SetThreadStarter(ThreadStarter starter); // empty: std::jthread itself

    explicit MeasuringPool(int threads, std::stop_token stop = {},
                           Reading reading = Reading::Black, SheetMargins margins = {});
    ~MeasuringPool();
    MeasuringPool(const MeasuringPool&) = delete;
    MeasuringPool& operator=(const MeasuringPool&) = delete;

    // Offers the sheet of the given row; rows are offered in increasing order.
    void Offer(std::int32_t row, const SheetRef& sheet);
    // Offers, of `rows` in all, those up to kSheetsAhead past `row` not yet
    // offered; sheetOf(r) gives the sheet of row r.
    template <class SheetOf>
    void OfferAhead(std::int32_t row, std::int32_t rows, SheetOf&& sheetOf)
    {
        while (offered_ < rows && offered_ <= row + kSheetsAhead)
            Offer(offered_, sheetOf(offered_));
    }

    struct Size {
        std::int32_t width = 0;
        std::int32_t height = 0;
    };
    // Waits for the load of an offered row; rethrows its failure. Throws
    // RunStopped once the run's stop is requested.
    Size TakeSize(std::int32_t row);

    // Waits for the count of the row whose size was taken, then takes its
    // column steps; rethrows the count's failure, or whatever a step throws,
    // and throws RunStopped once the run's stop is requested. Ends the row.
    std::int32_t TakeCount(std::int32_t row, const std::function<void()>& step);
    // The same, with what the pool's reading gives besides.
    Counted TakeCounted(std::int32_t row, const std::function<void()>& step);

    // A loaded sheet's count as the reading asks it, with the count's column
    // steps (the second read of DarkLook takes none: a step that only stops).
    static Counted Count(const SheetPicture& picture, Reading reading,
                         const std::function<void()>& step, const std::function<void()>& stopOnly);
    // The same inside the margins: the sheet's count as above when there are
    // none; otherwise the region's pure black alone for Black, with its
    // histogram for the others (DarkLook keeps it only for a region almost
    // without black, read a second time for it where the black alone is the
    // faster read: RegionBlackIsFast). Throws as MarginRegion does.
    static Counted Count(const SheetPicture& picture, Reading reading, const SheetMargins& margins,
                         const std::function<void()>& step, const std::function<void()>& stopOnly);

private:
    enum class Stage { Offered, Measuring, Loaded, Counted, Failed };

    struct Sheet {
        SheetRef ref;
        Stage stage = Stage::Offered;
        bool failedInLoad = false;
        std::exception_ptr failure;
        Size size;
        Counted counted;
        std::uint64_t steps = 0; // the count's column steps
    };

    void Serve(const std::stop_token& stop);
    void Measure(Sheet& sheet, SheetPicture& picture, const std::stop_token& stop);
    Sheet& Find(std::int32_t row);
    bool InPlace() const { return threads_.empty(); }

    const std::stop_token stop_; // the run's
    const int threadCount_;
    const Reading reading_;
    const SheetMargins margins_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::map<std::int32_t, std::unique_ptr<Sheet>> sheets_; // offered and not yet ended; mutex_
    std::vector<std::jthread> threads_;
    bool refused_ = false;     // the system refused a thread: no more are asked for
    std::int32_t offered_ = 0; // the run's own
    SheetPicture inPlace_;     // the sheet measured on the run's thread, without threads
};

} // namespace tavo
