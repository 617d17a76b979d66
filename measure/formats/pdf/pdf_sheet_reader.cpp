#include "measure/formats/pdf/pdf_sheet_reader.h"

#include "measure/errors/error.h"
#include "measure/formats/jpeg/jpeg_lumas.h"
#include "measure/formats/pdf/pdf_reader.h"
#include "measure/io/byte_source.h"
#include "measure/pixels/packed_spans.h"
#include "measure/pixels/pass_steps.h"

namespace tavo::pdf {

namespace {

class PdfSheetPage final : public FilePage {
public:
    PdfSheetPage(std::unique_ptr<const ByteSource> file, const PdfPage& page)
        : FilePage(std::move(file)), page_(page)
    {
    }

    std::uint64_t CountBlack(const PassProgress& progress) const override
    {
        return CountBlackInPdfPage(File(), page_, RowsAsColumns(page_.width, progress));
    }

    void VisitRows(const ColourRowVisitor& visit, std::stop_token) const override
    {
        DecodePdfPageRows(File(), page_, visit);
    }

    // The reader stops at a row of the visitor's.
    void VisitRegion(const Region& region, SpanSink& sink, std::stop_token stop) const override
    {
        PackedSpans spans(region, sink, stop);
        try {
            DecodePdfPageRegion(File(), page_, region, std::ref(spans));
        } catch (const RegionStopped&) {
        }
    }

    // The image's pixels over the size it is drawn at on the page.
    std::optional<SheetResolution> Resolution() const override
    {
        if (!(page_.pixelsPerInchAcross > 0) || !(page_.pixelsPerInchDown > 0))
            return std::nullopt;
        return SheetResolution{page_.pixelsPerInchAcross, page_.pixelsPerInchDown, 25400};
    }

    // A page whose image is a plain DCT one: its pure black as the page's
    // count has it, then its lumas as the JPEG reader's grey decoding of the
    // image, as for a .jpg file. None for any other page.
    std::optional<SheetTally> Tally(const std::function<void()>& step) const override
    {
        const std::unique_ptr<ByteSource> jpegFile = PdfPageLumaJpeg(File(), page_);
        if (!jpegFile)
            return std::nullopt;
        PassSteps steps(page_.width, 8 * FileBytes(), step);
        SheetTally tally;
        tally.black = static_cast<std::int32_t>(CountBlackInPdfPage(
            File(), page_,
            [&steps](std::uint64_t done, std::uint64_t total) { steps.Progress(done, 2 * total); }));
        tally.histogram =
            jpeg::JpegLumas(*jpegFile, jpeg::ReadJpegLayout(*jpegFile), steps, 1, 2);
        steps.Finish();
        return tally;
    }

    // A plain DCT image likewise, its JPEG file taken out once.
    std::optional<SheetTally> TallyRegionLumas(
        const Region& region, const std::function<std::int32_t()>& blackOfColours) const override
    {
        const std::unique_ptr<ByteSource> jpegFile = PdfPageLumaJpeg(File(), page_);
        if (!jpegFile)
            return std::nullopt;
        const std::int32_t black = blackOfColours();
        return SheetTally{black,
                          jpeg::JpegRegionLumas(*jpegFile, jpeg::ReadJpegLayout(*jpegFile), region)};
    }

private:
    const PdfPage page_;
};

// The document's layout is read once for all its pages while the file stays
// the same, as a TIFF's. A page that cannot be measured fails with its
// refusal, which names it in a document of several pages.
class PdfReader final : public SheetReader {
public:
    std::optional<LoadedPicture> Open(std::unique_ptr<const ByteSource> file,
                                      std::int32_t page) const override
    {
        const PdfLayout layout = KeptPdfLayout(*file);
        if (page < 1 || static_cast<std::size_t>(page) > layout.pages.size())
            return std::nullopt;
        const PdfPage& found = layout.pages[static_cast<std::size_t>(page - 1)];
        if (found.refusal)
            throw *found.refusal;
        return LoadedPicture{found.width, found.height,
                             std::make_unique<PdfSheetPage>(std::move(file), found)};
    }

    std::size_t Pages(const ByteSource& file) const override
    {
        return KeptPdfLayout(file).pages.size();
    }
};

} // namespace

const SheetReader& Reader()
{
    static const PdfReader reader;
    return reader;
}

} // namespace tavo::pdf
