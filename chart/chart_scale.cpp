#include "chart/chart_scale.h"

#include <cmath>

#include "chart/chart_geometry.h"

namespace tavo::chart {

Extended NiceStep(Extended raw)
{
    if (!(raw > 0) || !std::isfinite(raw))
        return 1;
    const Extended power = std::pow(10.0L, std::floor(std::log10(raw)));
    // The logarithm may land a hair below a power of ten: the multiples are
    // tried with a little room, so 0.5 gives 0.5 and not 1.
    for (const Extended multiple : {1.0L, 2.0L, 2.5L, 5.0L, 10.0L}) {
        if (multiple * power >= raw * (1 - 1e-12L))
            return multiple * power;
    }
    return 20 * power;
}

Extended WholeStep(Extended raw)
{
    const Extended step = NiceStep(raw);
    if (step < 1)
        return 1;
    return step == std::floor(step) ? step : 2 * step; // 2.5 -> 5
}

ValueScale ScaleUpTo(Extended highest, int ticks, bool whole)
{
    if (!(highest > 0))
        return {};
    const Extended step = whole ? WholeStep(highest / ticks) : NiceStep(highest / ticks);
    // A value a hair above a whole step (from the division above) still ends
    // the axis at that step.
    Extended steps = std::ceil(highest / step * (1 - 1e-12L));
    if (steps < 1)
        steps = 1;
    return {steps * step, step};
}

double TextWidth(std::string_view utf8)
{
    // The average advance of the sans fonts' digits and small letters.
    constexpr double kAdvance = 0.62 * kFontPixels;
    double characters = 0;
    for (const char byte : utf8) {
        // Continuation bytes belong to the character before them.
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            characters += 1;
    }
    return characters * kAdvance;
}

} // namespace tavo::chart
