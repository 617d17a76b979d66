#include "formats/pdf/pdf_rows.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "error.h"
#include "formats/pdf/pdf_ccitt.h"
#include "formats/pdf/pdf_document.h"
#include "formats/pdf/pdf_image.h"
#include "formats/pdf/pdf_jpeg.h"
#include "formats/pdf/pdf_jpx.h"
#include "formats/pdf/pdf_row_form.h"
#include "formats/pdf/pdf_stream_data.h"

namespace tavo::pdf {

namespace {

// Flate, LZW, run-length, ASCII hex and base-85 with their predictors, or no
// filter at all: qpdf decodes them piece by piece, cut here into rows.
void ReadQpdfRows(PdfDocument& document, const PdfImage& image, const RowSink& sink)
{
    if (!CanDecode(image.stream, qpdf_dl_specialized))
        throw Error(NotValid("image filter parameters that cannot be followed"));
    RowForm form(image, image.bits, true, true, false);
    const std::size_t rowBytes = static_cast<std::size_t>(form.StoredRowBytes());
    const auto row = std::make_unique_for_overwrite<std::uint8_t[]>(rowBytes);
    std::size_t filled = 0;
    std::int32_t y = 0;
    bool stopped = false;
    PipeStream(document, image.stream, qpdf_dl_specialized,
               [&](const unsigned char* data, std::size_t length) {
                   while (length > 0) {
                       const std::size_t n = std::min(length, rowBytes - filled);
                       std::memcpy(row.get() + filled, data, n);
                       filled += n;
                       data += n;
                       length -= n;
                       if (filled < rowBytes)
                           break;
                       filled = 0;
                       stopped = !sink(y, form.Form(), form.Convert(row.get()));
                       if (stopped || ++y == image.height)
                           return false;
                   }
                   return true;
               });
    if (!stopped && y < image.height)
        throw Error(NotValid("image data ends at row " + std::to_string(y) + " of "
                             + std::to_string(image.height)));
}

} // namespace

void ReadImageRows(PdfDocument& document, const PdfImage& image, const RowSink& sink,
                   const std::function<void()>& pulse)
{
    switch (image.codec) {
    case Codec::Qpdf:
        return ReadQpdfRows(document, image, sink);
    case Codec::Ccitt:
        return ReadCcittRows(document, image, sink);
    case Codec::Jpx:
        return ReadJpxRows(document, image, sink, pulse);
    case Codec::Dct:
        return ReadJpegRows(document, image, sink);
    }
}

} // namespace tavo::pdf
