#include "viewed_sheet.h"

#include <QByteArray>
#include <QFile>

#include "block_grid.h"
#include "error.h"
#include "load_stop.h"
#include "mark_image.h"
#include "pixels/otsu_threshold.h"
#include "sheet_marks.h"
#include "sheet_rows.h"
#include "sheet_tally.h"

namespace tavo::viewer {

namespace {

// One visit of the pixels for all the viewer opens with: the overview's
// blocks, and the counted pixels for the figures and the profiles.
class OpeningSink final : public SheetPixelSink {
public:
    OpeningSink(BlockGrid& overview, InkProfileCollector& ink, MarkRule marks,
                pixels::LumaHistogram* histogram)
        : overview_(overview), ink_(ink), marks_(marks), histogram_(histogram)
    {
    }

    void Run(std::int32_t x, std::int32_t y, std::uint32_t step, std::uint32_t count,
             std::uint32_t colour) override
    {
        overview_.Run(x, y, step, count, colour);
        if (histogram_ != nullptr)
            histogram_->bins[ColourLuma(colour)] += count;
        if (ClassifyColour(colour, marks_) == MarkClass::Counted)
            ink_.Add(x, y, step, count);
    }

    void Colours(std::int32_t x, std::int32_t y, std::uint32_t step,
                 std::span<const std::uint32_t> colours) override
    {
        overview_.Colours(x, y, step, colours);
        if (histogram_ != nullptr) {
            for (const std::uint32_t colour : colours)
                ++histogram_->bins[ColourLuma(colour)];
        }
        // Counted pixels that lie side by side go as one stretch.
        for (std::size_t i = 0; i < colours.size();) {
            if (ClassifyColour(colours[i], marks_) != MarkClass::Counted) {
                ++i;
                continue;
            }
            std::size_t end = i + 1;
            while (end < colours.size() && ClassifyColour(colours[end], marks_) == MarkClass::Counted)
                ++end;
            ink_.Add(x + static_cast<std::int32_t>(i * step), y, step,
                     static_cast<std::uint32_t>(end - i));
            i = end;
        }
    }

private:
    BlockGrid& overview_;
    InkProfileCollector& ink_;
    const MarkRule marks_;
    pixels::LumaHistogram* const histogram_; // none under pure black
};

} // namespace

std::uint8_t ViewedThreshold(const ThresholdRule& rule, const pixels::LumaHistogram& histogram)
{
    return rule.kind == ThresholdRule::Kind::Fixed ? rule.fixed : pixels::OtsuThreshold(histogram);
}

ViewedSheet LoadViewedSheet(const SheetRef& ref, const std::stop_token& stop,
                            const ThresholdRule& rule)
{
    SheetPicture picture;
    LoadSheet(picture, ref);
    ThrowIfLoadStopped(stop);
    return ViewLoadedSheet(ref, picture, stop, rule);
}

ViewedSheet ViewLoadedSheet(const SheetRef& ref, const SheetPicture& picture,
                            const std::stop_token& stop, const ThresholdRule& rule)
{
    ViewedSheet sheet;
    sheet.ref = ref;
    sheet.picture = picture;
    if (!rule.IsBlack()) {
        std::uint8_t limit = rule.fixed;
        if (rule.kind != ThresholdRule::Kind::Fixed) {
            const SheetTally tally = TallySheet(picture, [&stop] { ThrowIfLoadStopped(stop); });
            limit = ViewedThreshold(rule, tally.histogram);
        }
        sheet.marks = MarkRule{true, limit};
        sheet.histogram.emplace();
    }
    const std::int32_t width = picture.Width();
    const std::int32_t height = picture.Height();
    sheet.overviewFactor = OverviewFactor(width, height);
    InkProfileCollector ink(width, height);
    if (width > 0 && height > 0) {
        const QRect whole(0, 0, width, height);
        sheet.overview = BlankBlockImage(whole, sheet.overviewFactor);
        const SheetRegion pixels{0, 0, width, height};
        BlockGrid overview(pixels, sheet.overviewFactor, BlockRule::Marks,
                           SheetRowsComeInPasses(picture), IntoImage(sheet.overview), sheet.marks);
        OpeningSink sink(overview, ink, sheet.marks,
                         sheet.histogram ? &*sheet.histogram : nullptr);
        try {
            VisitSheetPixels(picture, pixels, sink, stop);
        } catch (const Error&) {
            // A damaged file: the calculation's own words for it, which the
            // count gives (it decodes the file once more, only then).
            CountWrittenPixels(picture, [&stop] { ThrowIfLoadStopped(stop); });
            throw;
        }
        ThrowIfLoadStopped(stop); // the visit returns early once stop is requested
        overview.Finish();
    } else {
        // No pixels to visit; one that cannot be measured still fails as the count does.
        CountWrittenPixels(picture, {});
    }
    // At most width * height < 2^31.
    sheet.figures = FormSheetFigures(static_cast<std::int32_t>(ink.Counted()), width, height);
    sheet.profiles = ink.Take();
    return sheet;
}

QString SheetTitle(const SheetRef& ref, bool path)
{
    std::string shown = ref.path;
    if (!path)
        shown = shown.substr(shown.find_last_of('/') + 1); // npos + 1 == 0
    return QFile::decodeName(QByteArray::fromStdString(SheetText({shown, ref.page, ref.pages})));
}

} // namespace tavo::viewer
