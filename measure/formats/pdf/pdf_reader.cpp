/*
 * Works in two stages. ReadPdfLayout finds the image each page draws and records its size, density
 * or refusal in a PdfPage; later calls take that PdfPage, open the document afresh and find the
 * page again by its object and generation numbers. Both stages read the image through PageImage,
 * run inside OnPage so that failures are worded alike. The PdfDocument is local to each call, so
 * PdfPage values are what links the stages. Counting and viewing share ReadPageRows and differ in
 * the sink they give it.
 */
#include "measure/formats/pdf/pdf_reader.h"

#include <cmath>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/formats/pdf/pdf_content.h"
#include "measure/formats/pdf/pdf_document.h"
#include "measure/formats/pdf/pdf_image.h"
#include "measure/formats/pdf/pdf_jpeg.h"
#include "measure/formats/pdf/pdf_pages.h"
#include "measure/formats/pdf/pdf_rows.h"
#include "measure/io/byte_source.h"
#include "measure/io/kept_layouts.h"

namespace tavo::pdf {

namespace {

// Pixels per inch of `pixels` set along a side of the given length in the
// page's units.
double PerInch(std::int32_t pixels, double length, double userUnit)
{
    // A page unit is 1/72 inch times userUnit: 2550 pixels along 612 units with userUnit 1 cover
    // 8.5 inches, which gives 300 per inch.
    const double inches = length * userUnit / 72;
    // An image drawn with no extent gives 0, which the sheet's Resolution reports as no
    // resolution.
    return inches > 0 ? pixels / inches : 0;
}

// The page's image, found in its contents and read from its dictionary.
PdfImage PageImage(PdfDocument& document, QPDFObjectHandle pageObject, PdfPage& page)
{
    // A direct object has no number of its own, and the later calls find the page again by that
    // number.
    if (!pageObject.isIndirect())
        throw Error(NotValid("page that is not an object of its own"));
    const DrawnImage drawn = FindPageImage(document, pageObject);
    PdfImage image = ReadPdfImage(document, drawn);
    const Matrix& m = drawn.placement;
    page.width = image.width;
    page.height = image.height;
    // An image fills the unit square before placement, so (a, b) is its drawn width as a vector
    // and (c, d) its drawn height. Taking lengths keeps the density right for a turned image: a =
    // 0 and b = 612 still give 612 units.
    page.pixelsPerInchAcross = PerInch(image.width, std::hypot(m.a, m.b), drawn.userUnit);
    page.pixelsPerInchDown = PerInch(image.height, std::hypot(m.c, m.d), drawn.userUnit);
    return image;
}

// Runs read, a page's reading: its failures, qpdf's exceptions made ours, are
// named with the page when the document has several; a file that shrank is
// the file's failure, not the page's.
template <typename Read>
auto OnPage(const PdfDocument& document, const PdfPage& page, Read&& read)
{
    // Kept here and thrown after the handlers, so that CheckRead can speak first: when the file
    // shrank, its error replaces whatever the short data caused.
    std::optional<Error> failure;
    try {
        return read();
    } catch (const Error& e) {
        failure = e;
    } catch (const std::runtime_error& e) {
        failure = NotValid(QpdfReason(e));
    } catch (const std::logic_error& e) {
        failure = NotValid(QpdfReason(e));
    }
    document.CheckRead();
    throw page.named ? failure->OnPage(static_cast<std::size_t>(page.number)) : *failure;
}

// Opens the document at the page and reads its image again, as the layout
// found it; then hands its rows to sink.
void ReadPageRows(const ByteSource& file, const PdfPage& page, const RowSink& sink,
                  const std::function<void()>& pulse)
{
    if (page.refusal)
        throw *page.refusal;
    PdfDocument document(file);
    // PageImage writes sizes into the page it is given, so it gets a copy and the caller's values
    // stay for the comparison below.
    PdfPage found = page;
    OnPage(document, page, [&] {
        const PdfImage image =
            PageImage(document, document.Qpdf().getObject(page.object, page.generation), found);
        // The sinks work with the sizes in page, as the count does with page.width. Rows of an
        // image that is now narrower would be read past their end.
        if (found.width != page.width || found.height != page.height)
            throw Error(NotValid("page changed since it was read"));
        ReadImageRows(document, image, sink, pulse);
    });
}

} // namespace

PdfLayout ReadPdfLayout(const ByteSource& file)
{
    PdfDocument document(file);
    std::vector<QPDFObjectHandle> objects;
    // A failure in the page tree leaves no list of pages to go on with, so it fails the whole
    // document; failures further down are kept with their page.
    try {
        objects = PageObjects(document.Qpdf(), kMaxPages);
    } catch (const Error&) {
        document.CheckRead();
        throw;
    } catch (const std::runtime_error& e) {
        document.Fail(e);
    } catch (const std::logic_error& e) {
        document.Fail(e);
    }
    PdfLayout layout;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        PdfPage page;
        page.number = static_cast<std::int32_t>(i + 1);
        page.named = objects.size() > 1;
        page.object = objects[i].getObjectID();
        page.generation = objects[i].getGeneration();
        try {
            // The returned image is dropped: the layout needs only the fields that PageImage sets
            // in page.
            OnPage(document, page, [&] { PageImage(document, objects[i], page); });
        } catch (const Error& e) {
            // OnPage has checked this already, but its error for a shrunken file is caught here
            // like any other. Checking again throws it out of this handler, so it fails the
            // document and is not stored as one page's refusal.
            document.CheckRead();
            page.width = page.height = 0;
            page.refusal = e;
        }
        layout.pages.push_back(std::move(page));
    }
    return layout;
}

PdfLayout KeptPdfLayout(const ByteSource& file)
{
    // One store serves all callers and lives until the program ends; ReadPdfLayout is handed over
    // as the way to fill it.
    static KeptLayouts<PdfLayout> kept;
    return kept.Get(file, ReadPdfLayout);
}

std::uint64_t CountBlackInPdfPage(const ByteSource& file, const PdfPage& page,
                                  const PassProgress& progress)
{
    const auto width = static_cast<std::uint32_t>(page.width);
    const auto height = static_cast<std::uint64_t>(page.height);
    const std::uint64_t rowsPerProgress = RowsPerProgress(width);
    std::uint64_t black = 0;
    std::uint64_t rows = 0;
    ReadPageRows(
        file, page,
        [&](std::int32_t, const PackedForm& form, const std::uint8_t* row) {
            black += form.CountBlack(row, width);
            if (++rows % rowsPerProgress == 0 && progress)
                progress(rows, height);
            return true;
        },
        [&] {
            // Repeats the last row count, so that the callback still runs while the decoder gives
            // no rows.
            if (progress)
                progress(rows, height);
        });
    // The sink reports only at multiples of rowsPerProgress: for 250 rows and a step of 100 that
    // is 100 and 200, so the end is reported here.
    if (progress && height > 0)
        progress(height, height);
    return black;
}

void DecodePdfPageRows(const ByteSource& file, const PdfPage& page, const RowVisitor& visit)
{
    DecodePdfPageRegion(file, page, Region{0, 0, page.width, page.height},
                        AsColourRows(page.width, visit));
}

void DecodePdfPageRegion(const ByteSource& file, const PdfPage& page, const Region& window,
                         const PackedRowVisitor& visit)
{
    // The first row below the window: top 10 and height 5 give 15, so rows 10 to 14 are visited
    // and the sink returns false at row 14, unless the image has no rows after it.
    const std::int32_t bottom = window.top + window.height;
    // The sink visits a row before it tests for the end, so an empty window would still hand out
    // row window.top.
    if (window.height <= 0)
        return;
    ReadPageRows(
        file, page,
        [&](std::int32_t y, const PackedForm& form, const std::uint8_t* row) {
            if (y < window.top)
                return true;
            visit(y, form, row, 0);
            // A window down to the last row reads the image to its end, as
            // the count does (its checksum checked).
            return y + 1 < bottom || bottom >= page.height;
        },
        [] {});
}

std::unique_ptr<ByteSource> PdfPageJpegFile(const ByteSource& file, const PdfPage& page)
{
    if (page.refusal)
        throw *page.refusal;
    PdfDocument document(file);
    PdfPage found = page;
    return OnPage(document, page, [&] {
        const PdfImage image =
            PageImage(document, document.Qpdf().getObject(page.object, page.generation), found);
        if (image.codec != Codec::Dct)
            throw Error(messages::kPdfPageImageNotJpeg);
        // The returned source outlives document, which is destroyed when this function returns.
        return JpegFile(document, image);
    });
}

std::unique_ptr<ByteSource> PdfPageLumaJpeg(const ByteSource& file, const PdfPage& page)
{
    if (page.refusal)
        throw *page.refusal;
    PdfDocument document(file);
    PdfPage found = page;
    // The return type is spelled out because nullptr and a unique_ptr cannot be deduced to one
    // type.
    return OnPage(document, page, [&]() -> std::unique_ptr<ByteSource> {
        const PdfImage image =
            PageImage(document, document.Qpdf().getObject(page.object, page.generation), found);
        // The space is tested before its family is read, so an image without one counts as not
        // plain.
        const bool plainColours = image.space
            && (image.space->family == ColourSpace::Family::Grey
                || image.space->family == ColourSpace::Family::Rgb);
        // Default means pairs of exactly 0 and 1, and an empty decode passes too. RGB with 0 1 0 1
        // 0 1 passes; grey with 1 0 fails at the first value, since its lumas are the opposite of
        // the JPEG's.
        bool defaultDecode = true;
        for (std::size_t i = 0; i < image.decode.size(); ++i)
            defaultDecode = defaultDecode && image.decode[i] == (i % 2 == 0 ? 0.0 : 1.0);
        if (image.codec != Codec::Dct || image.mask || !plainColours || !defaultDecode)
            return nullptr;
        return JpegFile(document, image);
    });
}

} // namespace tavo::pdf
