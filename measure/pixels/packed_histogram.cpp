/*
 * Sums page rows into one luma histogram, each pixel landing either in the kernel counter or in
 * single_, which are added only on request.
 */
#include "measure/pixels/packed_histogram.h"

namespace tavo {

void PackedHistogram::AddRow(const PackedForm& form, const std::uint8_t* row,
                             std::uint32_t width, std::uint32_t first, std::uint32_t step)
{
    if (!started_) {
        started_ = true;
        rule_ = form.LumaRule();
        if (rule_)
            counter_.emplace(*rule_);
    }
    if (counter_ && first == 0 && step == 1)
        return counter_->AddRow(row, width);
    // 64 bits, so that x += step cannot wrap past a width near 2^32 and loop forever; step must
    // not be 0.
    for (std::uint64_t x = first; x < width; x += step) {
        const auto at = static_cast<std::uint32_t>(x);
        ++single_.bins[rule_ ? rule_->LumaAt(row, at) : form.LumaAt(row, at)];
    }
}

pixels::LumaHistogram PackedHistogram::Histogram() const
{
    // Works on a copy, so asking midway leaves the tallies intact for further rows.
    pixels::LumaHistogram histogram = single_;
    if (counter_)
        histogram += counter_->Histogram();
    return histogram;
}

} // namespace tavo
