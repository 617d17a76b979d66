#pragma once

#include "measure/formats/sheet_reader.h"

namespace tavo {

// The readers of the pictures that load with their size only (picture_sizes.h):
// their pixels are none, and the count refuses them at the first pixel.
const SheetReader& IconReader();
const SheetReader& MetafileReader();
const SheetReader& EnhancedMetafileReader();

} // namespace tavo
