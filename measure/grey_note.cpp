/*
 * Builds the hint for sheets that are dark but hardly black. Of 1,000,000 pixels, at most 999 may
 * be black and at least 10,000 must be dark.
 */
#include "measure/grey_note.h"

namespace tavo {

std::optional<std::string> GreyScanNote(std::int32_t black, std::uint64_t total,
                                        const pixels::LumaHistogram& histogram)
{
    const std::uint64_t dark = histogram.AtMost(kDarkLuma);
    if (!AlmostNoBlack(black, total) || dark * 100 < total)
        return std::nullopt;
    return "almost no pure black (" + std::to_string(black) + " of " + std::to_string(total)
        + " pixels) but " + std::to_string(dark)
        + " dark ones (luma at most 127): a grey or colour scan? try --threshold otsu";
}

} // namespace tavo
