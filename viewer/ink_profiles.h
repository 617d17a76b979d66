#pragma once

#include <cstdint>
#include <vector>

namespace tavo::viewer {

// Where the ink lies along one side of a sheet: counts[i] is how many counted
// pixels lie in the lines (pixel rows, or pixel columns) i * step up to
// (i + 1) * step - 1. Step is 1, one entry per line, for every sheet up to
// kMostProfileEntries lines long; a longer side (only a claimed size far
// beyond any scan) takes a step that keeps it within that many entries.
struct InkProfile {
    std::int32_t step = 1;
    std::vector<std::int32_t> counts;
};

inline constexpr std::int32_t kMostProfileEntries = 1 << 16;

// The ink per pixel row (beside the sheet) and per pixel column (beneath it).
struct InkProfiles {
    InkProfile rows;
    InkProfile columns;
};

// Gathers the profiles of a sheet from its counted pixels, told in any order
// and each once; the sum of either profile is the count.
class InkProfileCollector {
public:
    InkProfileCollector(std::int32_t width, std::int32_t height);

    // count counted pixels at (x, y), (x + step, y), (x + 2 step, y), ...
    void Add(std::int32_t x, std::int32_t y, std::uint32_t step, std::uint32_t count);

    std::int64_t Counted() const { return counted_; }

    // The profiles; the collector is spent.
    InkProfiles Take();

private:
    InkProfiles profiles_;
    // Stretches of whole column entries, as differences: entry i gains the
    // sum of spans[0 .. i] once taken. A stretch of any length costs two adds.
    std::vector<std::int32_t> columnSpans_;
    std::int64_t counted_ = 0;
};

} // namespace tavo::viewer
