#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>

#include "measure/loaded_picture.h"
#include "measure/pixels/packed_rows.h"

// The sheets whose readers hand out decoded rows (TIFF pages, PNG, JPEG and
// PDF pages), each reached through one switch here: the count and the viewer's
// rows and regions do not tell them apart.
namespace tavo {

// Whether the loaded picture is one of them.
bool HasDecodedRows(const LoadedPicture& loaded);

// The pure-black pixels, in one pass; progress as the readers tell it (rows
// done out of total).
std::uint64_t CountDecodedSheet(const LoadedPicture& loaded,
                                const std::function<void(std::uint64_t, std::uint64_t)>& progress);

// Every row, whole, top to bottom, as colours. A reader that takes a stop of
// its own (a PNG's) is handed stop; the others stop when visit throws.
void DecodeSheetRows(const LoadedPicture& loaded, const ColourRowVisitor& visit,
                     std::stop_token stop);

// The window's rows, top to bottom (see PackedRowVisitor), until its last row
// or until stop is requested.
void DecodeSheetRegion(const LoadedPicture& loaded, const Region& window,
                       const PackedRowVisitor& visit, std::stop_token stop);

} // namespace tavo
