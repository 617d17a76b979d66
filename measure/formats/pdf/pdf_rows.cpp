/*
 * Sends an image to the decoder of its codec, all of them feeding the caller's sink. Codec::Qpdf
 * is handled here: PipeStream pushes qpdf's decoded pieces into a RowCutter, which makes rows of
 * them.
 */
#include "measure/formats/pdf/pdf_rows.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "measure/errors/error.h"
#include "measure/formats/pdf/pdf_ccitt.h"
#include "measure/formats/pdf/pdf_document.h"
#include "measure/formats/pdf/pdf_flate.h"
#include "measure/formats/pdf/pdf_image.h"
#include "measure/formats/pdf/pdf_jpeg.h"
#include "measure/formats/pdf/pdf_jpx.h"
#include "measure/formats/pdf/pdf_row_cutter.h"
#include "measure/formats/pdf/pdf_stream_data.h"

namespace tavo::pdf {

namespace {

// LZW, run-length, ASCII hex and base-85 with their predictors, or no filter
// at all: qpdf decodes them piece by piece, cut here into rows.
void ReadQpdfRows(PdfDocument& document, const PdfImage& image, const RowSink& sink)
{
    // Asked before any data flows, so that parameters qpdf cannot follow get a message of their
    // own.
    if (!CanDecode(image.stream, qpdf_dl_specialized))
        throw Error(NotValid("image filter parameters that cannot be followed"));
    RowCutter cutter(image, sink);
    PipeStream(document, image.stream, qpdf_dl_specialized,
               [&](const unsigned char* data, std::size_t length) {
                   // False makes the pipeline end the stream early, and PipeStream does not treat
                   // that as a failure.
                   return cutter.Take(data, length);
               });
    // PipeStream also returns normally when the data is whole but too short for the image; this
    // call turns that into an error.
    cutter.Finish();
}

} // namespace

void ReadImageRows(PdfDocument& document, const PdfImage& image, const RowSink& sink,
                   const std::function<void()>& pulse)
{
    // Only the JPEG 2000 and DCT readers take pulse; with the other codecs it is not called.
    switch (image.codec) {
    case Codec::Qpdf:
        return ReadQpdfRows(document, image, sink);
    case Codec::Flate:
        return ReadFlateRows(document, image, sink);
    case Codec::Ccitt:
        return ReadCcittRows(document, image, sink);
    case Codec::Jpx:
        return ReadJpxRows(document, image, sink, pulse);
    case Codec::Dct:
        return ReadJpegRows(document, image, sink, pulse);
    }
}

} // namespace tavo::pdf
