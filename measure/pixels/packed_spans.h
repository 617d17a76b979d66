#pragma once

#include <cstdint>
#include <stop_token>
#include <vector>

#include "measure/pixels/packed_rows.h"
#include "measure/pixels/region.h"

namespace tavo {

// Thrown through a reader that knows no stop of its own, by the visitor or
// sink that saw the stop, and caught where the reader was called.
struct RegionStopped {};

// Packed rows of a region handed to a span sink (a PackedRowVisitor): each
// stored row's pixels in the region, stretches of at least kLongStretch
// pixels stored alike whole as a run (a blank row of any width costs a few
// word compares), the rest as colours, a piece at a time. With a stop, a row
// that comes once it is requested throws RegionStopped.
class PackedSpans {
public:
    PackedSpans(const Region& region, SpanSink& sink, std::stop_token stop = {})
        : region_(region), sink_(sink), stop_(std::move(stop))
    {
    }

    void operator()(std::int32_t y, const PackedForm& form, const std::uint8_t* row,
                    std::uint32_t rowStart);

    // The row alone, without looking for a stop.
    void Hand(std::int32_t y, const PackedForm& form, const std::uint8_t* row,
              std::uint32_t rowStart);

private:
    const Region region_;
    SpanSink& sink_;
    const std::stop_token stop_;
    std::vector<std::uint32_t> colours_;
};

// Passes a reader's stretches on, until a stop is requested: then the next
// stretch throws RegionStopped.
class StoppableSink final : public SpanSink {
public:
    StoppableSink(SpanSink& sink, const std::stop_token& stop) : sink_(sink), stop_(stop) {}

    void Run(std::int32_t x, std::int32_t y, std::uint32_t count, std::uint32_t colour) override
    {
        if (stop_.stop_requested())
            throw RegionStopped{};
        sink_.Run(x, y, count, colour);
    }

    void Colours(std::int32_t x, std::int32_t y, std::span<const std::uint32_t> colours) override
    {
        if (stop_.stop_requested())
            throw RegionStopped{};
        sink_.Colours(x, y, colours);
    }

private:
    SpanSink& sink_;
    const std::stop_token& stop_;
};

} // namespace tavo
