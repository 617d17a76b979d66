#pragma once

#include <cstdint>
#include <optional>

#include "measure/pixels/luma_histogram.h"
#include "measure/pixels/packed_rows.h"

namespace tavo {

// The luma histogram of a page's rows as a reader hands them to its count
// (see CountedRowTap): through the histogram kernels when the rows' form is
// one they describe, pixel by pixel (PackedForm::LumaAt) otherwise, and for
// the stored rows of an interlaced PNG's passes. A page keeps one form: the
// first row's decides.
class PackedHistogram {
public:
    void AddRow(const PackedForm& form, const std::uint8_t* row, std::uint32_t width,
                std::uint32_t first, std::uint32_t step);
    pixels::LumaHistogram Histogram() const;

private:
    bool started_ = false;
    std::optional<pixels::LumaForm> rule_;
    std::optional<pixels::HistogramCounter> counter_;
    pixels::LumaHistogram single_; // pixels weighed one at a time
};

} // namespace tavo
