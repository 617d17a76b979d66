#pragma once

#include <string_view>

#include "measure/text/extended.h"

namespace tavo::chart {

// The step of 1, 2, 2.5 or 5 times a power of ten that is nearest at or above
// raw (1 for nothing above 0).
Extended NiceStep(Extended raw);

// The same among the whole numbers: 1, 2, 5, 10, 20, 25, 50, ...
Extended WholeStep(Extended raw);

// An axis from 0 up to `top` in steps, about `ticks` of them, with `highest`
// on it; whole steps for counts.
struct ValueScale {
    Extended top = 1;
    Extended step = 1;
};
ValueScale ScaleUpTo(Extended highest, int ticks, bool whole = false);

// About how wide a text is in the chart's font, in pixels: the chart places
// its texts by this guess rather than by a font, so that its geometry is the
// same wherever it is drawn.
double TextWidth(std::string_view utf8);

} // namespace tavo::chart
