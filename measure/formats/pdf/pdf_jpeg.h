#pragma once

#include <memory>

#include "formats/pdf/pdf_rows.h"

namespace tavo {
class ByteSource;
}

namespace tavo::pdf {

struct PdfImage;

// A DCT image's JPEG file: the stream's bytes as stored (decrypted, the
// filters before DCT decoded), in memory: at most kMaxCodedBytes.
std::unique_ptr<ByteSource> JpegFile(PdfDocument& document, const PdfImage& image);

// Where the JPEG reader decodes a DCT image: its rows from JpegFile, its
// colours as the image's colour space and /Decode say (an Adobe CMYK JPEG
// inverted, ...). Until the JPEG reader is joined here, a DCT image is
// refused: "PDF images in JPEG compression cannot be measured".
void ReadJpegRows(PdfDocument& document, const PdfImage& image, const RowSink& sink);

} // namespace tavo::pdf
