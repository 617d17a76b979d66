#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace tavo {

// A rectangle of a picture's pixels: rows top .. top + height - 1 and columns
// left .. left + width - 1, top-down rows, inside the picture. What a viewer
// asks a reader for.
struct Region {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Colours are 0xRRGGBB. Two values outside that range stand for pixels that
// hold no colour; both are blank paper, and a viewer may show them as it likes.
inline constexpr std::uint32_t kNeverSet = 0x01000000;  // skipped by a run-length code
inline constexpr std::uint32_t kPastTable = 0x02000000; // index beyond the colour table

// What receives a region's pixels: stretches of one row, clipped to the region,
// the rows in the order the file stores them (a bitmap's bottom up, unless its
// rows are stored top down), so a row never comes back once another has come.
// Pixels that run-length codes never set are not told at all: they are blank.
class SpanSink {
public:
    // count pixels of one colour from (x, y) on.
    virtual void Run(std::int32_t x, std::int32_t y, std::uint32_t count,
                     std::uint32_t colour) = 0;
    // colours.size() pixels from (x, y) on.
    virtual void Colours(std::int32_t x, std::int32_t y,
                         std::span<const std::uint32_t> colours) = 0;

protected:
    ~SpanSink() = default;
};

// Told, now and then during a pass, how far it is: done out of total, done
// <= total, total > 0. Each reader says what it counts (bytes of pixel data,
// rows, the reading of a file's scans).
using PassProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

} // namespace tavo
