#pragma once

#include <cstdint>
#include <functional>

#include "pixels/luma_histogram.h"
#include "sheet.h"

namespace tavo {

// What one read of a sheet gives under an ink threshold: its pure-black
// pixels (as CountWrittenPixels counts them) and the luma histogram of all
// its pixels (pixels/luma.h), from which the ink at any threshold is a sum.
struct SheetTally {
    std::int32_t black = 0;
    pixels::LumaHistogram histogram;
};

// Reads the loaded sheet once for both (a colour JPEG twice: its lumas are the
// library's grey decoding), with the column steps that
// CountWrittenPixels takes. TIFF pages and PNGs go through their readers'
// count, each decoded row also weighed into the histogram; every other sheet
// through its pixels' colours (VisitSheetPixels: a pixel of colour 0 is pure
// black, the luma is that of its colour, blank paper 255). Slower than the
// count alone: the pure-black rule takes CountWrittenPixels. Throws as
// CountWrittenPixels does.
SheetTally TallySheet(const SheetPicture& picture, const std::function<void()>& afterEachColumn);

} // namespace tavo
