#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "bmp/bmp_format.h"
#include "bmp/bmp_region.h"
#include "sheet.h"

namespace tavo {

// Colours of the row visitor: 0xRRGGBB, or one of the reader's two values for
// pixels that hold no colour at all. Both are blank paper; a viewer may show
// them as it likes.
inline constexpr std::uint32_t kSheetNeverSet = bmp::kNeverSet;   // skipped by run-length codes
inline constexpr std::uint32_t kSheetPastTable = bmp::kPastTable; // index beyond the table

// Visits the loaded sheet's rows top to bottom, whole: y and Width() colours
// (for comparing decoders pixel by pixel; the viewer reads a region instead).
// The same reader decides as the count does, so a pixel is 0 (pure
// black) exactly when CountWrittenPixels counts it. Slower than the count, and
// its memory grows with the width (a row, or about 1 MiB of rows for a
// run-length coded sheet). Throws Error as CountWrittenPixels does: an icon or
// metafile with pixels gives "Can only modify an image if it contains a bitmap".
void VisitSheetRows(const SheetPicture& picture,
                    const std::function<void(std::int32_t y, std::span<const std::uint32_t> colours)>& visit);

// A viewer's way to a part of the loaded sheet: the pixels of region (inside
// the sheet) as stretches of rows, in the order the file stores them (see
// bmp::SpanSink). Unlike the row visitor, work follows the bytes behind the
// region and memory stays small whatever the sheet's claimed size (a TIFF
// page or a PNG is decoded row by row down to the region's last row, which is
// the most its compression allows; their rows come top down). Throws as
// VisitSheetRows does.
using SheetRegion = bmp::Region;
using SheetSpanSink = bmp::SpanSink;
void VisitSheetRegion(const SheetPicture& picture, const SheetRegion& region, SheetSpanSink& sink);

} // namespace tavo
