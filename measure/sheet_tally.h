#pragma once

#include <cstdint>
#include <functional>

#include "measure/formats/sheet_reader.h"
#include "measure/sheet.h"
#include "measure/sheet_rows.h"

namespace tavo {

// SheetTally (formats/sheet_reader.h): what one read of a sheet gives under an
// ink threshold, its pure black and the luma histogram of all its pixels.

// Reads the loaded sheet once for both (a colour JPEG twice: its lumas are the
// library's grey decoding), with the column steps that
// CountWrittenPixels takes. TIFF pages and PNGs go through their readers'
// count, each decoded row also weighed into the histogram; every other sheet
// through its pixels' colours (VisitSheetPixels: a pixel of colour 0 is pure
// black, the luma is that of its colour, blank paper 255). Slower than the
// count alone: the pure-black rule takes CountWrittenPixels. Throws as
// CountWrittenPixels does.
SheetTally TallySheet(const SheetPicture& picture, const std::function<void()>& afterEachColumn);

// The same over a region of the loaded sheet (inside it): its pure-black
// pixels and the histogram of its pixels, through VisitSheetPixels, so that
// rows the format lets a reader pass by are not decoded. afterEachColumn runs
// once per column of the region, paced as the whole sheet's steps are.
SheetTally TallySheetRegion(const SheetPicture& picture, const SheetRegion& region,
                            const std::function<void()>& afterEachColumn);

// The region's pure-black pixels alone, read as TallySheetRegion reads them
// (no histogram: the cheaper read), with the same steps.
std::int32_t CountBlackInRegion(const SheetPicture& picture, const SheetRegion& region,
                                const std::function<void()>& afterEachColumn);

// Whether CountBlackInRegion reads the loaded sheet's region with the count's
// own kernels (a plain bitmap of whole-byte pixels), much faster than with
// its histogram; any other sheet's region costs about the same either way.
bool RegionBlackIsFast(const SheetPicture& picture);

} // namespace tavo
