#pragma once

#include "measure/formats/sheet_reader.h"

namespace tavo::bmp {

// BMP's reader: a file is one sheet; an empty file is an empty picture, 0 x 0.
const SheetReader& Reader();

} // namespace tavo::bmp
