#pragma once

#include <cstdint>
#include <functional>

#include "measure/pixels/packed_rows.h"

namespace tavo::pdf {

class PdfDocument;
struct PdfImage;

// Gets the image's rows top to bottom; returns false to stop the decoding.
using RowSink = std::function<bool(std::int32_t y, const PackedForm& form, const std::uint8_t* row)>;

// Decodes the image's rows into sink, one row at a time (JPEG 2000 a band of
// tiles at a time), until the last row or until sink says stop. Data that
// ends before the last row, or that its decoder finds damaged, is Error
// "Bitmap image is not valid (...)", never blank rows.
// pulse is called now and then where the decoder works long without rows.
void ReadImageRows(PdfDocument& document, const PdfImage& image, const RowSink& sink,
                   const std::function<void()>& pulse);

} // namespace tavo::pdf
