#include "measure/formats/jpeg/jpeg_sheet_reader.h"

#include "measure/formats/jpeg/jpeg_lumas.h"
#include "measure/formats/jpeg/jpeg_reader.h"
#include "measure/io/byte_source.h"
#include "measure/pixels/packed_spans.h"
#include "measure/pixels/pass_steps.h"

namespace tavo::jpeg {

namespace {

// The rows as the viewer and the count see them alike: a grey picture's
// samples (the library makes red, green and blue of them alike), else RGB.
JpegOutput ShownOutput(const JpegLayout& layout)
{
    return layout.colours == JpegColours::Grey ? JpegOutput::Grey : JpegOutput::Rgb;
}

// The file's density (the JFIF header's, else the EXIF block's), when it
// names its unit.
std::optional<SheetResolution> JpegResolution(const PixelDensity& density)
{
    if (density.x <= 0 || density.y <= 0)
        return std::nullopt;
    switch (density.unit) {
    case PixelDensity::Unit::PerInch:
        return SheetResolution{density.x, density.y, 25400};
    case PixelDensity::Unit::PerCentimetre:
        return SheetResolution{density.x, density.y, 10000};
    default:
        return std::nullopt;
    }
}

class JpegPage final : public FilePage {
public:
    JpegPage(std::unique_ptr<const ByteSource> file, const JpegLayout& layout)
        : FilePage(std::move(file)), layout_(layout)
    {
    }

    std::uint64_t CountBlack(const PassProgress& progress) const override
    {
        return CountBlackInJpeg(File(), layout_, RowsAsColumns(layout_.width, progress));
    }

    void VisitRows(const ColourRowVisitor& visit, std::stop_token) const override
    {
        ReadJpegRows(File(), layout_, ShownOutput(layout_), {}, AsColourRows(layout_.width, visit));
    }

    // The reader stops at a row of the visitor's.
    void VisitRegion(const Region& region, SpanSink& sink, std::stop_token stop) const override
    {
        PackedSpans spans(region, sink, stop);
        try {
            DecodeJpegRegion(File(), layout_, ShownOutput(layout_), region, std::ref(spans));
        } catch (const RegionStopped&) {
        }
    }

    int Orientation() const override { return layout_.orientation; }

    std::optional<SheetResolution> Resolution() const override
    {
        return JpegResolution(layout_.density);
    }

    // Its lumas are the library's grey decoding, and its pure black the RGB
    // decoding's (0, 0, 0). A grey file gives both in one pass (its RGB is its
    // grey thrice); a colour one is decoded once each way, the first pass the
    // first half of the steps.
    std::optional<SheetTally> Tally(const std::function<void()>& step) const override
    {
        PassSteps steps(layout_.width, 8 * FileBytes(), step);
        const bool grey = layout_.colours == JpegColours::Grey;
        SheetTally tally{0, JpegLumas(File(), layout_, steps, 0, grey ? 1 : 2)};
        tally.black = grey ? static_cast<std::int32_t>(tally.histogram.bins[0])
                           : static_cast<std::int32_t>(CountBlackInJpeg(
                               File(), layout_, [&steps](std::uint64_t done, std::uint64_t total) {
                                   steps.Progress(total + done, 2 * total);
                               }));
        steps.Finish();
        return tally;
    }

    // Pure black as for every sheet, then the lumas of the grey decoding.
    std::optional<SheetTally> TallyRegionLumas(
        const Region& region, const std::function<std::int32_t()>& blackOfColours) const override
    {
        const std::int32_t black = blackOfColours();
        return SheetTally{black, JpegRegionLumas(File(), layout_, region)};
    }

private:
    const JpegLayout layout_;
};

} // namespace

const SheetReader& Reader()
{
    static const OneSheetReader<JpegPage, ReadJpegLayout> reader;
    return reader;
}

} // namespace tavo::jpeg
