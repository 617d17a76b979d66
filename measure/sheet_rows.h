#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>

#include "measure/pixels/region.h"
#include "measure/sheet.h"

namespace tavo {

// Colours of the row visitor: 0xRRGGBB, or one of the reader's two values for
// pixels that hold no colour at all. Both are blank paper; a viewer may show
// them as it likes.
inline constexpr std::uint32_t kSheetNeverSet = kNeverSet;   // skipped by run-length codes
inline constexpr std::uint32_t kSheetPastTable = kPastTable; // index beyond the table

// Visits the loaded sheet's rows top to bottom, whole: y and Width() colours
// (for the tests, the fuzz target and the preview benchmark, which look at
// every pixel the count decides on; the viewer reads a region instead).
// The same reader decides as the count does, so a pixel is 0 (pure
// black) exactly when CountWrittenPixels counts it. Slower than the count, and
// its memory grows with the width (a row, or about 1 MiB of rows for a
// run-length coded sheet). Throws Error as CountWrittenPixels does: an icon or
// metafile with pixels gives "Can only modify an image if it contains a bitmap".
// Returns early, having visited the rows so far, once stop is requested.
void VisitSheetRows(const SheetPicture& picture,
                    const std::function<void(std::int32_t y, std::span<const std::uint32_t> colours)>& visit,
                    std::stop_token stop = {});

// A viewer's way to a part of the loaded sheet: the pixels of region (inside
// the sheet) as stretches of rows, in the order the file stores them (see
// SpanSink). Unlike the row visitor, work follows the bytes behind the
// region and memory stays small whatever the sheet's claimed size (a TIFF
// page or a PNG is decoded row by row down to the region's last row, which is
// the most its compression allows; their rows come top down). Throws as
// VisitSheetRows does.
// An interlaced PNG is decoded once for the region, its pixels gathered in
// memory as the file stores them (up to 16 MiB; a larger region takes a decoding
// for each 16 MiB of it: a viewer that needs only sums takes VisitSheetPixels).
// Returns early, having told the stretches so far, once stop is requested.
using SheetRegion = Region;
using SheetSpanSink = SpanSink;
void VisitSheetRegion(const SheetPicture& picture, const SheetRegion& region, SheetSpanSink& sink,
                      std::stop_token stop = {});

// What receives a region's pixels when a viewer needs only sums over them
// (the mean colour of a block, whether any pixel in it is black): stretches
// of one row whose pixels lie `step` columns apart, clipped to the region.
class SheetPixelSink {
public:
    // count pixels of one colour at (x, y), (x + step, y), (x + 2 step, y), ...
    virtual void Run(std::int32_t x, std::int32_t y, std::uint32_t step, std::uint32_t count,
                     std::uint32_t colour) = 0;
    // colours.size() pixels from (x, y) on, step columns apart.
    virtual void Colours(std::int32_t x, std::int32_t y, std::uint32_t step,
                         std::span<const std::uint32_t> colours) = 0;

protected:
    ~SheetPixelSink() = default;
};

// How a viewer turns the loaded sheet's rows to show it upright: the EXIF
// orientation, 1 (as stored) to 8, of a JPEG that gives one; 1 for any other
// sheet. The count and the rows do not depend on it.
int SheetOrientation(const SheetPicture& picture);

// Whether VisitSheetPixels hands the loaded sheet's rows out in passes (an
// interlaced PNG: seven, each row coming up to four times with other
// columns) rather than each row once, in the order VisitSheetRegion gives.
bool SheetRowsComeInPasses(const SheetPicture& picture);

// Every pixel of region (inside the sheet) once, in the order the file stores
// them: for a sheet whose rows come in passes, pass by pass, in one decoding
// of the file with the memory of a row, whatever the region; for any other,
// as VisitSheetRegion tells them (step 1). A pixel is 0 exactly when the count
// counts it. Throws as VisitSheetRegion does; returns early, having told the
// pixels so far, once stop is requested.
void VisitSheetPixels(const SheetPicture& picture, const SheetRegion& region,
                      SheetPixelSink& sink, std::stop_token stop = {});

} // namespace tavo
