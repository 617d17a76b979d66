#include "formats/pdf/pdf_jpeg.h"

#include "byte_source.h"
#include "error.h"
#include "formats/pdf/pdf_image.h"

namespace tavo::pdf {

std::unique_ptr<ByteSource> JpegFile(PdfDocument& document, const PdfImage& image)
{
    return std::make_unique<MemorySource>(CodedBytes(document, image));
}

void ReadJpegRows(PdfDocument&, const PdfImage&, const RowSink&)
{
    throw Error("PDF images in JPEG compression cannot be measured");
}

} // namespace tavo::pdf
