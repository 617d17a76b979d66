#include "measure/formats/tiff/tiff_sheet_reader.h"

#include <cmath>
#include <functional>
#include <tiffio.h>

#include "measure/formats/tiff/tiff_handle.h"
#include "measure/formats/tiff/tiff_reader.h"
#include "measure/io/byte_source.h"
#include "measure/pixels/packed_spans.h"

namespace tavo::tiff {

namespace {

class TiffSheetPage final : public FilePage {
public:
    TiffSheetPage(std::unique_ptr<const ByteSource> file, const TiffPage& page)
        : FilePage(std::move(file)), page_(page)
    {
    }

    std::uint64_t CountBlack(const PassProgress& progress) const override
    {
        return CountBlackInPage(File(), page_, RowsAsColumns(page_.width, progress));
    }

    void VisitRows(const ColourRowVisitor& visit, std::stop_token) const override
    {
        DecodePageRows(File(), page_, visit);
    }

    void VisitRegion(const Region& region, SpanSink& sink, std::stop_token stop) const override
    {
        PackedSpans spans(region, sink);
        DecodePageRegion(File(), page_, region, std::ref(spans), stop);
    }

    // The page's resolution and its unit (an inch unless it says otherwise).
    std::optional<SheetResolution> Resolution() const override
    {
        TiffHandle handle(File(), TiffHandle::Strips::Whole, page_.directoryOffset);
        float across = 0;
        float down = 0;
        std::uint16_t unit = RESUNIT_INCH;
        if (TIFFGetField(handle.Get(), TIFFTAG_XRESOLUTION, &across) != 1
            || TIFFGetField(handle.Get(), TIFFTAG_YRESOLUTION, &down) != 1)
            return std::nullopt;
        TIFFGetFieldDefaulted(handle.Get(), TIFFTAG_RESOLUTIONUNIT, &unit);
        if (!(std::isfinite(across) && std::isfinite(down) && across > 0 && down > 0))
            return std::nullopt;
        if (unit == RESUNIT_INCH)
            return SheetResolution{across, down, 25400};
        if (unit == RESUNIT_CENTIMETER)
            return SheetResolution{across, down, 10000};
        return std::nullopt; // RESUNIT_NONE: an aspect ratio only
    }

    // The count, each decoded row also weighed into the histogram.
    std::optional<SheetTally> Tally(const std::function<void()>& step) const override
    {
        return TallyCountedRows(page_.width, FileBytes(), step,
                                [this](const PassProgress& progress, const CountedRowTap& tap) {
                                    return CountBlackInPage(File(), page_, progress, tap);
                                });
    }

private:
    const TiffPage page_;
};

// A page's directory is found from the file's chain as the file is now (read
// once for all its pages while it stays the same), so a file changed since
// its pages were listed loads what it now holds, or fails.
class TiffReader final : public SheetReader {
public:
    std::optional<LoadedPicture> Open(std::unique_ptr<const ByteSource> file,
                                      std::int32_t page) const override
    {
        const TiffLayout layout = KeptTiffLayout(*file);
        if (page < 1 || static_cast<std::size_t>(page) > layout.pages.size())
            return std::nullopt;
        const TiffPage& found = layout.pages[static_cast<std::size_t>(page - 1)];
        return LoadedPicture{found.width, found.height,
                             std::make_unique<TiffSheetPage>(std::move(file), found)};
    }

    std::size_t Pages(const ByteSource& file) const override
    {
        return KeptTiffLayout(file).pages.size();
    }
};

} // namespace

const SheetReader& Reader()
{
    static const TiffReader reader;
    return reader;
}

} // namespace tavo::tiff
