#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "measure/pixels/luma_form.h"
#include "measure/text/extended.h"

namespace tavo::pixels {

// How many pixels have each luma, 0 to 255: a sheet's, or the sum of many
// (64-bit counts, so that a whole run's sheets pool without overflow).
struct LumaHistogram {
    std::array<std::uint64_t, 256> bins{};

    std::uint64_t Total() const;
    // The pixels of luma at most n: the ink under threshold n, a prefix sum.
    std::uint64_t AtMost(std::uint8_t n) const;
    LumaHistogram& operator+=(const LumaHistogram& other);
    bool operator==(const LumaHistogram&) const = default;
};

// The grey-weighted ink: the sum over pixels of (255 - luma) / (255 * total),
// 0 for no pixel. Both sums are integers, kept exact in 128 bits; below 2^64 /
// 255 pixels (far beyond any run) they convert to Extended exactly, so the one
// rounding is the division's.
Extended InkMass(const LumaHistogram& histogram);

// Builds the luma histogram of rows of one form, a row at a time, as a reader
// visits them. Runs of identical 16-pixel blocks (paper, the cores of strokes)
// add their count to one bin without being weighed pixel by pixel; the other
// pixels go through several sub-histograms, so that neighbouring equal lumas
// do not wait on one another's stores. Forms of one sample of up to 8 bits a
// pixel count their stored bytes and turn byte counts into lumas only when the
// histogram is asked for.
class HistogramCounter {
public:
    explicit HistogramCounter(const LumaForm& form);

    // Adds the lumas of the row's first `width` pixels.
    void AddRow(const std::uint8_t* row, std::uint32_t width);
    // Every pixel added so far.
    LumaHistogram Histogram() const;

private:
    static constexpr int kSubHistograms = 8;

    void AddKeys(const std::uint8_t* keys, std::uint32_t n);
    void Flush();

    LumaForm form_;
    // The keys counted: stored bytes (forms of one small sample) or lumas.
    std::array<std::array<std::uint32_t, 256>, kSubHistograms> sub_{};
    std::uint64_t sinceFlush_ = 0; // keys in sub_, the most any one bin holds
    std::array<std::uint64_t, 256> keys_{};
    std::array<std::uint64_t, 256> lumas_{}; // pixels counted by their luma
    std::vector<std::uint8_t> stretch_;      // lumas of a stretch of a row
};

} // namespace tavo::pixels
