#pragma once

#include "measure/formats/pdf/qpdf_headers.h"

#include "measure/formats/pdf/pdf_image.h"
#include "measure/formats/pdf/pdf_rows.h"

namespace tavo::pdf {

// Throws Error "Bitmap image is not valid (...)" for parameters that cannot
// be followed.
FlateParameters ReadFlateParameters(QPDFObjectHandle parameters);

// An image whose last filter is Flate: the bytes before it as qpdf gives them
// (decrypted, the filters before Flate decoded), inflated here with zlib and
// its predictor undone here, so that damage zlib finds (a wrong checksum,
// which qpdf reads past) is an error, and data that ends before Flate's own
// end is one too.
void ReadFlateRows(PdfDocument& document, const PdfImage& image, const RowSink& sink);

} // namespace tavo::pdf
