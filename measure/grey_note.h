#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "measure/pixels/luma_histogram.h"

namespace tavo {

// A grey or colour scan measured by pure black gives almost nothing: its
// dark strokes are greys, not black. Under the pure-black rule such a sheet
// is pointed out (never in the text report, whose bytes stay):
//   almost no pure black: fewer pure-black pixels than 1 in 1000 of the
//     sheet's pixels (black * 1000 < total);
//   many dark pixels: at least 1 in 100 of its pixels of luma at most 127
//     (dark * 100 >= total).
// Only a sheet with almost no pure black needs its lumas looked at, so the
// count of every other sheet costs what it did.
inline constexpr std::uint8_t kDarkLuma = 127;

constexpr std::uint64_t PixelsOf(std::int32_t width, std::int32_t height)
{
    return width <= 0 || height <= 0
        ? 0
        : static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
}

constexpr bool AlmostNoBlack(std::int32_t black, std::uint64_t total)
{
    return total > 0 && static_cast<std::uint64_t>(black) * 1000 < total;
}

// The note for a sheet (its pure black, its pixels, its luma histogram) when
// it has almost no pure black but many dark pixels; none otherwise. English,
// for standard error and the machine forms' note column, without the sheet's
// name.
std::optional<std::string> GreyScanNote(std::int32_t black, std::uint64_t total,
                                        const pixels::LumaHistogram& histogram);

} // namespace tavo
