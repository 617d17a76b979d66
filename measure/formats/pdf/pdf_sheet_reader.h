#pragma once

#include "measure/formats/sheet_reader.h"

namespace tavo::pdf {

// PDF's reader: a document holds a sheet per page (pdf_reader.h).
const SheetReader& Reader();

} // namespace tavo::pdf
