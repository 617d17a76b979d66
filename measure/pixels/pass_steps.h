#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

namespace tavo {

// Runs the caller's step during a pass, by which the caller hears of progress
// and may stop the count (by throwing). It is meant to run once per column,
// spread over the pass in proportion to the pixel data behind it; but the
// file's bytes pace it, not what the header claims. Plain rows hold every
// pixel, so their columns are real; run-length codes are not, and there it
// gets no more steps than bytes of codes passed (a header may claim 2^31
// columns over a few bytes). Either way one step at least comes every
// kMostBytesBetweenSteps however few columns are left (one column may hold
// 2^31 rows), so that a stop is seen promptly. A sheet with columns always
// gets a step at the end of its pass.
class PassSteps {
public:
    // mostSteps: the most steps the pass's data pays for (the columns, when
    // the data holds them all).
    PassSteps(std::int32_t columns, std::uint64_t mostSteps, const std::function<void()>& step)
        : columns_(static_cast<std::uint64_t>(columns)),
          mostSteps_(std::min(columns_, mostSteps)), step_(step)
    {
    }

    void Progress(std::uint64_t done, std::uint64_t total)
    {
        // The share of the steps the data pays for that is due by now;
        // mostSteps < 2^31 and done < 2^64, so the product needs 128 bits.
        std::uint64_t due = static_cast<std::uint64_t>(
            static_cast<unsigned __int128>(mostSteps_) * done / total);
        if (due <= ran_ && done - lastStepAt_ >= kMostBytesBetweenSteps)
            due = ran_ + 1;
        RunUpTo(due, done);
    }

    void Finish()
    {
        std::uint64_t due = mostSteps_;
        if (ran_ < columns_)
            due = std::max(due, ran_ + 1); // the columns merged so far end here
        RunUpTo(due, lastStepAt_); // the pass is over: where no longer matters
    }

private:
    static constexpr std::uint64_t kMostBytesBetweenSteps = 256 * 1024;

    void RunUpTo(std::uint64_t due, std::uint64_t at)
    {
        if (due <= ran_)
            return;
        lastStepAt_ = at;
        while (ran_ < due) {
            ++ran_;
            if (step_)
                step_();
        }
    }

    const std::uint64_t columns_;
    const std::uint64_t mostSteps_;
    const std::function<void()>& step_;
    std::uint64_t ran_ = 0;
    std::uint64_t lastStepAt_ = 0;
};

} // namespace tavo
