#include "measure/pixels/packed_spans.h"

#include <algorithm>

namespace tavo {

namespace {

// Stretches are looked for every kLongStretch columns, so a row without any
// costs little more than its colours.
constexpr std::uint32_t kLongStretch = 64;

} // namespace

void PackedSpans::operator()(std::int32_t y, const PackedForm& form, const std::uint8_t* row,
                             std::uint32_t rowStart)
{
    if (stop_.stop_requested())
        throw RegionStopped{};
    Hand(y, form, row, rowStart);
}

void PackedSpans::Hand(std::int32_t y, const PackedForm& form, const std::uint8_t* row,
                       std::uint32_t rowStart)
{
    const auto end =
        static_cast<std::uint32_t>(region_.left) + static_cast<std::uint32_t>(region_.width);
    std::uint32_t pending = static_cast<std::uint32_t>(region_.left); // colours from here on
    const auto flush = [&](std::uint32_t to) {
        if (to == pending)
            return;
        colours_.resize(to - pending);
        form.Colours(row, pending - rowStart, to - pending, colours_.data());
        sink_.Colours(static_cast<std::int32_t>(pending), y, colours_);
        pending = to;
    };
    for (std::uint32_t x = pending; x < end;) {
        const std::uint32_t run = form.SameRun(row, x - rowStart, end - x);
        if (run >= kLongStretch) {
            flush(x);
            std::uint32_t colour = 0;
            form.Colours(row, x - rowStart, 1, &colour);
            sink_.Run(static_cast<std::int32_t>(x), y, run, colour);
            x += run;
            pending = x;
            continue;
        }
        x = std::min(end, (x / kLongStretch + 1) * kLongStretch);
        if (x - pending >= (1u << 16))
            flush(x); // colours a piece at a time, never a whole row's
    }
    flush(end);
}

} // namespace tavo
