#pragma once

#include <QImage>
#include <QRect>

#include <stop_token>

#include "measure/sheet.h"
#include "viewer/block_grid.h"

namespace tavo::viewer {

// The overview of a sheet has at most this many pixels on its long side.
inline constexpr int kOverviewLongSide = 2048;

// The smallest whole reduction that brings the sheet's long side within
// longSide: 1 for a sheet that fits, else ceil(long side / longSide).
int OverviewFactor(int width, int height, int longSide = kOverviewLongSide);

// The marks of region (sheet pixels, inside the sheet) reduced by factor: each
// pixel of the image (RGB32) stands for a factor x factor block of the sheet,
// blocks counted from the region's top left corner (the last ones may be cut).
// A block shows as counted when any of its pixels is counted, else as dark when
// any is dark, else as the paper tone of its pixels' mean colour; so at no
// reduction does a counted pixel vanish from sight.
//
// The pixels come from VisitSheetPixels, through the reader the count itself
// uses, in one decoding of the file (an interlaced PNG too); work follows the
// bytes behind the region, never the sheet's claimed width. Memory: the image,
// the sums of a BlockGrid, and a small piece of a row. Throws Error as the
// region visitor does, std::bad_alloc when the image or the sums cannot be had,
// and LoadStopped soon after stop is requested (the stop reaches into the
// decoders). marks: which pixels show as counted, pure black by default.
QImage BuildMarkImage(const SheetPicture& picture, const QRect& region, int factor,
                      const std::stop_token& stop = {}, MarkRule marks = {});

// A white image of the blocks of region (not empty) at factor; std::bad_alloc
// when it cannot be had.
QImage BlankBlockImage(const QRect& region, int factor);

// Writes a BlockGrid's bands into image, one image row each.
BlockGrid::BandDone IntoImage(QImage& image);

} // namespace tavo::viewer
