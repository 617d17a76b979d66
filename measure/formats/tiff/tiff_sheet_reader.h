#pragma once

#include "measure/formats/sheet_reader.h"

namespace tavo::tiff {

// TIFF's reader: a file holds a sheet per page (tiff_reader.h).
const SheetReader& Reader();

} // namespace tavo::tiff
