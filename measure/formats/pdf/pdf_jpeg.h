#pragma once

#include <functional>
#include <memory>

#include "measure/formats/pdf/pdf_rows.h"

namespace tavo {
class ByteSource;
}

namespace tavo::pdf {

struct PdfImage;

// A DCT image's JPEG file: the stream's bytes as stored (decrypted, the
// filters before DCT decoded), in memory: at most kMaxCodedBytes.
std::unique_ptr<ByteSource> JpegFile(PdfDocument& document, const PdfImage& image);

// Decodes a DCT image with the JPEG reader, which reads it as it reads a
// .jpg file (the same library, the same decoding): its rows from JpegFile,
// its colours as the image's colour space and /Decode say. The JPEG must be of
// the image's size and as many components as its colour space (1 for grey
// and indexed, 3 for RGB), else "Bitmap image is not valid (...)"; what the
// JPEG reader refuses (a CMYK JPEG) is refused alike. pulse is called while a
// JPEG of several scans is read before its first row.
void ReadJpegRows(PdfDocument& document, const PdfImage& image, const RowSink& sink,
                  const std::function<void()>& pulse);

} // namespace tavo::pdf
