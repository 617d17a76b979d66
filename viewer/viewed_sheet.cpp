#include "viewer/viewed_sheet.h"

#include <QByteArray>
#include <QFile>

#include "measure/errors/error.h"
#include "measure/pixels/otsu_threshold.h"
#include "measure/sheet_rows.h"
#include "measure/sheet_tally.h"
#include "viewer/block_grid.h"
#include "viewer/load_stop.h"
#include "viewer/mark_image.h"
#include "viewer/sheet_marks.h"

namespace tavo::viewer {

namespace {

// One visit of the pixels for all the viewer opens with: the overview's
// blocks, and the counted pixels for the figures and the profiles.
class OpeningSink final : public SheetPixelSink {
public:
    OpeningSink(BlockGrid& overview, InkProfileCollector& ink, MarkRule marks)
        : overview_(overview), ink_(ink), marks_(marks)
    {
    }

    void Run(std::int32_t x, std::int32_t y, std::uint32_t step, std::uint32_t count,
             std::uint32_t colour) override
    {
        overview_.Run(x, y, step, count, colour);
        if (ClassifyColour(colour, marks_) == MarkClass::Counted)
            ink_.Add(x, y, step, count);
    }

    void Colours(std::int32_t x, std::int32_t y, std::uint32_t step,
                 std::span<const std::uint32_t> colours) override
    {
        overview_.Colours(x, y, step, colours);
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

namespace {

// Draws the sheet's overview and gathers its profiles under sheet.marks, in
// one visit of the pixels; gives the pixels counted.
std::int64_t VisitForMarks(ViewedSheet& sheet, const std::stop_token& stop)
{
    const SheetPicture& picture = sheet.picture;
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
        OpeningSink sink(overview, ink, sheet.marks);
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
    const std::int64_t counted = ink.Counted();
    sheet.profiles = ink.Take();
    return counted;
}

// The figures under a threshold: the ink is the histogram's, as the
// calculation counts it.
void FormThresholdFigures(ViewedSheet& sheet)
{
    sheet.figures = FormSheetFigures(InkAt(*sheet.histogram, sheet.marks.limit),
                                     sheet.picture.Width(), sheet.picture.Height());
}

} // namespace

ViewedSheet ViewLoadedSheet(const SheetRef& ref, const SheetPicture& picture,
                            const std::stop_token& stop, const ThresholdRule& rule)
{
    ViewedSheet sheet;
    sheet.ref = ref;
    sheet.picture = picture;
    if (rule.IsBlack()) {
        // At most width * height < 2^31.
        const auto counted = static_cast<std::int32_t>(VisitForMarks(sheet, stop));
        sheet.figures = FormSheetFigures(counted, picture.Width(), picture.Height());
        return sheet;
    }
    const SheetTally tally = TallySheet(picture, [&stop] { ThrowIfLoadStopped(stop); });
    ThrowIfLoadStopped(stop);
    sheet.histogram = tally.histogram;
    sheet.marks = MarkRule{true, ViewedThreshold(rule, tally.histogram)};
    VisitForMarks(sheet, stop);
    FormThresholdFigures(sheet);
    return sheet;
}

ViewedSheet RemarkViewedSheet(const ViewedSheet& viewed, std::uint8_t threshold,
                              const std::stop_token& stop)
{
    ViewedSheet sheet;
    sheet.ref = viewed.ref;
    sheet.picture = viewed.picture;
    sheet.histogram = viewed.histogram;
    sheet.marks = MarkRule{true, threshold};
    VisitForMarks(sheet, stop);
    FormThresholdFigures(sheet);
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
