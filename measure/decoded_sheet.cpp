/*
 * Switches on the picture's kind and hands the work to the TIFF, PNG, JPEG or PDF reader: a count,
 * a pass over the whole sheet, or a pass over a window. HasDecodedRows names the kinds the other
 * three functions accept; for a different kind they throw kNotABitmap. File, layout and size all
 * come from the LoadedPicture, and nothing is kept between calls.
 */
#include "measure/decoded_sheet.h"

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"

namespace tavo {

namespace {

// Thrown through a reader that takes no stop of its own, and caught here.
struct RegionStopped {};

// A JPEG's rows as the viewer and the count see them alike: a grey picture's
// samples (the library makes red, green and blue of them alike), else RGB.
jpeg::JpegOutput ShownOutput(const jpeg::JpegLayout& layout)
{
    return layout.colours == jpeg::JpegColours::Grey ? jpeg::JpegOutput::Grey
                                                     : jpeg::JpegOutput::Rgb;
}

} // namespace

bool HasDecodedRows(const LoadedPicture& loaded)
{
    switch (loaded.kind) {
    case LoadedPicture::Kind::Tiff:
    case LoadedPicture::Kind::Png:
    case LoadedPicture::Kind::Jpeg:
    case LoadedPicture::Kind::Pdf:
        return true;
    default:
        return false;
    }
}

std::uint64_t CountDecodedSheet(const LoadedPicture& loaded,
                                const std::function<void(std::uint64_t, std::uint64_t)>& progress)
{
    // Bound before the kind is looked at, so loaded.file must be set even for a kind that ends in
    // kNotABitmap.
    const ByteSource& file = *loaded.file;
    switch (loaded.kind) {
    case LoadedPicture::Kind::Tiff:
        return tiff::CountBlackInPage(file, loaded.tiffPage, progress);
    case LoadedPicture::Kind::Png:
        return png::CountBlackInPng(file, loaded.png, progress);
    case LoadedPicture::Kind::Jpeg:
        return jpeg::CountBlackInJpeg(file, loaded.jpeg, progress);
    case LoadedPicture::Kind::Pdf:
        return pdf::CountBlackInPdfPage(file, loaded.pdfPage, progress);
    default:
        throw Error(messages::kNotABitmap);
    }
}

void DecodeSheetRows(const LoadedPicture& loaded, const ColourRowVisitor& visit,
                     std::stop_token stop)
{
    const ByteSource& file = *loaded.file;
    // The PNG reader is asked for a region, so the whole sheet is given as one: 2480 x 3508 pixels
    // make {0, 0, 2480, 3508}.
    const Region whole{0, 0, loaded.width, loaded.height};
    switch (loaded.kind) {
    case LoadedPicture::Kind::Tiff:
        return tiff::DecodePageRows(file, loaded.tiffPage, visit);
    // AsColourRows stands between this reader's packed rows and the colour visitor, as it does for
    // JPEG; the TIFF and PDF calls take visit as it is.
    case LoadedPicture::Kind::Png:
        return png::DecodePngRegion(file, loaded.png, whole, AsColourRows(loaded.width, visit),
                                    stop);
    case LoadedPicture::Kind::Jpeg:
        return jpeg::ReadJpegRows(file, loaded.jpeg, ShownOutput(loaded.jpeg), {},
                                  AsColourRows(loaded.width, visit));
    case LoadedPicture::Kind::Pdf:
        return pdf::DecodePdfPageRows(file, loaded.pdfPage, visit);
    default:
        throw Error(messages::kNotABitmap);
    }
}

void DecodeSheetRegion(const LoadedPicture& loaded, const Region& window,
                       const PackedRowVisitor& visit, std::stop_token stop)
{
    const ByteSource& file = *loaded.file;
    // The JPEG and PDF readers stop at a row of the visitor's.
    const auto stoppable = [&](std::int32_t y, const PackedForm& form, const std::uint8_t* row,
                               std::uint32_t rowStart) {
        // Tested before visit, so a stop requested while row 10 is being visited lets that row
        // finish and throws at row 11.
        if (stop.stop_requested())
            throw RegionStopped{};
        visit(y, form, row, rowStart);
    };
    // A stop ends in a normal return with fewer rows, so a caller that needs the whole window must
    // look at its own token. Errors from a reader or from visit still pass through.
    try {
        switch (loaded.kind) {
        case LoadedPicture::Kind::Tiff:
            return tiff::DecodePageRegion(file, loaded.tiffPage, window, visit, stop);
        case LoadedPicture::Kind::Png:
            return png::DecodePngRegion(file, loaded.png, window, visit, stop);
        case LoadedPicture::Kind::Jpeg:
            return jpeg::DecodeJpegRegion(file, loaded.jpeg, ShownOutput(loaded.jpeg), window,
                                          stoppable);
        case LoadedPicture::Kind::Pdf:
            return pdf::DecodePdfPageRegion(file, loaded.pdfPage, window, stoppable);
        default:
            throw Error(messages::kNotABitmap);
        }
    } catch (const RegionStopped&) {
    }
}

} // namespace tavo
