#pragma once

#include "measure/formats/sheet_reader.h"

namespace tavo::png {

// PNG's reader: a file is one sheet.
const SheetReader& Reader();

} // namespace tavo::png
