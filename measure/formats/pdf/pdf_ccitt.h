#pragma once

#include <string>

#include "measure/formats/pdf/pdf_rows.h"

namespace tavo::pdf {

struct PdfImage;

// The fax codes of a CCITT image wrapped in a TIFF of one strip, made in
// memory from the image's size and parameters (/K, /Columns, /BlackIs1 aside,
// /EncodedByteAlign, /EndOfLine), for the TIFF reader to decode. Throws Error
// for parameters libtiff has no mode for (Group 4 codes aligned to bytes).
std::string CcittTiff(const PdfImage& image, const std::string& codes);

// The image's rows through the TIFF reader (libtiff's fax decoder).
void ReadCcittRows(PdfDocument& document, const PdfImage& image, const RowSink& sink);

} // namespace tavo::pdf
