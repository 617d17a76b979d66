#pragma once

#include <QImage>
#include <QSize>
#include <stop_token>
#include <string>

#include "measure/sheet.h"
#include "viewer/mark_image.h"

namespace tavo::viewer {

// The loaded sheet's picture reduced by factor (at least 1): each pixel of
// the image (RGB32) is the mean colour of a factor x factor block of the
// sheet, blocks counted from the top left corner (the last ones may be cut).
// Pixels that hold no colour are taken as white paper.
//
// The pixels come from VisitSheetPixels, the reader the count itself uses, so
// every sheet the count can measure has a picture; the file is decoded once
// (an interlaced PNG too: its passes fill sums kept for every block, never the
// picture). Memory: the image and the sums of a BlockGrid; a null image when
// the image cannot be had. Throws Error as the visitor does, and LoadStopped
// soon after stop is requested (the stop reaches into the decoders).
QImage BuildPictureOverview(const SheetPicture& picture, int factor,
                            const std::stop_token& stop = {});

// A file as a preview shows it: the size the calculation loads it with, and
// its picture reduced to at most longSide pixels on its long side; a JPEG
// upright as its EXIF orientation says (its size then as shown).
struct PicturePreviewData {
    QSize sheetSize; // empty when the file does not load as a picture
    QImage picture;  // null when there is nothing to show
};

// Loads the file as the calculation does and builds its overview. A file that
// loads but whose pixels the reader cannot give (an icon) is read by Qt, whose
// own size limits apply; a file that loads but cannot be drawn at all (a
// metafile, damaged pixels) gives nothing. Throws nothing but LoadStopped,
// soon after stop is requested.
// path: the file system's bytes; a document of several pages shows its first.
PicturePreviewData LoadPicturePreview(const std::string& path,
                                      int longSide = kOverviewLongSide,
                                      const std::stop_token& stop = {});

} // namespace tavo::viewer
