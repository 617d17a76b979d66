#pragma once

#include <functional>
#include <optional>

#include "measure/formats/bmp/bmp_header.h"
#include "measure/formats/sheet_reader.h"

namespace tavo::bmp {

// A bitmap of plain rows whose form the histogram kernels take (indices into
// a table; blue, green, red in whole bytes): the count's own read, each
// stretch of pixels weighed as it passes, with the count's steps. None for
// any other bitmap.
std::optional<SheetTally> TallyPlainBitmap(const ByteSource& file, const BmpLayout& layout,
                                           const std::function<void()>& step);

// A region of a bitmap of plain rows whose pixels are whole bytes: the
// count's own read of the region's bytes alone, its rows and columns as a
// bitmap of their own laid over the file's (the rows above its last stored
// one with the file's stride, that one alone, so that no read passes the
// region's last byte). With a histogram, each stretch weighed as it passes.
// None for any other bitmap.
std::optional<SheetTally> TallyPlainBitmapRegion(const ByteSource& file, const BmpLayout& layout,
                                                 const Region& region, bool histogram,
                                                 const std::function<void()>& step);

} // namespace tavo::bmp
