/*
 * Turns a DCT image's stored bytes into rows by giving them to the JPEG reader as a file in
 * memory. The JPEG's layout is read first and compared with the image dictionary, and rows are
 * decoded only when the two agree. Each decoded row passes through a RowForm, which applies the
 * colour space and /Decode, and then goes to sink.
 */
#include "measure/formats/pdf/pdf_jpeg.h"

#include <string>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/formats/jpeg/jpeg_reader.h"
#include "measure/formats/pdf/pdf_document.h"
#include "measure/formats/pdf/pdf_image.h"
#include "measure/formats/pdf/pdf_row_form.h"
#include "measure/io/byte_source.h"

namespace tavo::pdf {

namespace {

// The JPEG must hold the picture the image dictionary describes.
void CheckMatches(const PdfImage& image, const jpeg::JpegLayout& layout)
{
    if (image.mask)
        throw Error(NotValid("image mask in JPEG compression"));
    // The 8 here is what lets ReadJpegRows build its RowForm for 8-bit samples without asking
    // again.
    if (image.bits != 8)
        throw Error(NotValid("JPEG image of " + std::to_string(image.bits)
                             + " bits per component"));
    if (layout.width != image.width || layout.height != image.height)
        throw Error(NotValid("JPEG of " + std::to_string(layout.width) + " x "
                             + std::to_string(layout.height) + " pixels for an image of "
                             + std::to_string(image.width) + " x "
                             + std::to_string(image.height)));
    // image.space must be set by now. Every family but RGB counts as one component, so an indexed
    // image's JPEG carries its palette indices as a single grey channel.
    const int components = image.space->family == ColourSpace::Family::Rgb ? 3 : 1;
    if (layout.components != components)
        throw Error(NotValid("JPEG of " + std::to_string(layout.components)
                             + (layout.components == 1 ? " component" : " components")
                             + " for an image in " + image.space->name + " colours"));
    // /ColorTransform overrides the JPEG's own markers: the reader follows the
    // markers, so the two must agree.
    if (components == 3 && image.colourTransform >= 0
        && (image.colourTransform == 1) != (layout.colours == jpeg::JpegColours::YCbCr))
        throw Error(messages::kPdfImagesNotMeasurable,
                    "in JPEG compression whose colour transform differs from the JPEG's own");
}

} // namespace

std::unique_ptr<ByteSource> JpegFile(PdfDocument& document, const PdfImage& image)
{
    return std::make_unique<MemorySource>(CodedBytes(document, image));
}

void ReadJpegRows(PdfDocument& document, const PdfImage& image, const RowSink& sink,
                  const std::function<void()>& pulse)
{
    const std::unique_ptr<ByteSource> file = JpegFile(document, image);
    const jpeg::JpegLayout layout = jpeg::ReadJpegLayout(*file);
    CheckMatches(image, layout);
    // 8-bit samples as the colour space and /Decode take them.
    RowForm form(image, 8, true, true, false);
    // Grey output hands single-component samples on as they are, which palette indices need; with
    // three components the RowForm is given RGB.
    const jpeg::JpegOutput output =
        layout.components == 1 ? jpeg::JpegOutput::Grey : jpeg::JpegOutput::Rgb;
    // The row callback returns nothing, so a sink that wants no more rows is obeyed by throwing
    // this local type through the reader. The catch below turns it into a normal return, while an
    // Error still reaches the caller.
    struct Stop {};
    try {
        jpeg::ReadJpegRows(
            *file, layout, output, [&](std::uint64_t, std::uint64_t) { pulse(); },
            [&](std::int32_t y, const PackedForm&, const std::uint8_t* row, std::uint32_t) {
                if (!sink(y, form.Form(), form.Convert(row)))
                    throw Stop{};
            });
    } catch (const Stop&) {
    }
}

} // namespace tavo::pdf
