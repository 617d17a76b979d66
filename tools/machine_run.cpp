#include "tools/machine_run.h"

#include "measure/errors/error.h"
#include "measure/grey_note.h"
#include "measure/pixels/otsu_threshold.h"
#include "measure/run/measuring_pool.h"

namespace tavo::report {

namespace {

// The pixels a measured record's figures are of: its region, or the sheet.
SheetRegion Measured(const SheetRecord& record)
{
    return record.region.value_or(SheetRegion{0, 0, *record.width, *record.height});
}

// The one place a sheet's record is read. A page of a document of several
// pages has its page; a file that is one sheet has none. The figures wait for
// the threshold (Figure).
SheetRecord MeasureSheet(MeasuringPool& ahead, std::int32_t row, const SheetRef& sheet)
{
    SheetRecord record;
    record.number = row + 1;
    record.path = sheet.path;
    if (sheet.pages > 1) {
        record.page = sheet.page;
        record.pages = sheet.pages;
    }
    try {
        const MeasuringPool::Size size = ahead.TakeSize(row);
        record.width = size.width;
        record.height = size.height;
        MeasuringPool::Counted counted = ahead.TakeCounted(row, {});
        record.blackPixels = counted.black;
        record.histogram = std::move(counted.histogram);
        record.region = counted.region;
        // A sheet without pixels fails here, as it does once figured.
        const SheetRegion region = Measured(record);
        record.figures = FormSheetFigures(counted.black, region.width, region.height);
    } catch (const Error& error) {
        record.figures.reset();
        record.histogram.reset();
        record.region.reset();
        record.failure = error;
    }
    return record;
}

// The record's figures under the rule (pooled: the pooled Otsu threshold), and
// under black its note.
void Figure(SheetRecord& record, const ThresholdRule& rule, std::uint8_t pooled)
{
    if (!record.figures)
        return;
    if (rule.IsBlack()) {
        if (record.histogram) {
            const std::optional<std::string> note =
                GreyScanNote(record.blackPixels,
                             PixelsOf(Measured(record).width, Measured(record).height),
                             *record.histogram);
            record.note = note.value_or("");
            record.histogram.reset(); // a look, not a histogram the rule gives
        }
        return;
    }
    record.threshold = SheetThreshold(rule, *record.histogram, pooled);
    record.figures = FormSheetFigures(InkAt(*record.histogram, *record.threshold),
                                      Measured(record).width, Measured(record).height);
}

} // namespace

MachineOutcome RunMachineForm(const std::vector<SheetRef>& sheets, const std::string& code,
                              const ThresholdRule& rule, RecordSink& sink,
                              const std::function<void(const SheetRecord&)>& onFailure,
                              const std::function<void(const SheetRecord&)>& onNote,
                              const SheetMargins& margins)
{
    const auto count = static_cast<std::int32_t>(sheets.size());
    sink.Begin(code, Today());
    MachineOutcome outcome;
    PooledCounts counts;
    PooledRecord pooled;
    if (!rule.IsBlack())
        pooled.histogram.emplace();
    const auto send = [&](SheetRecord& record, std::uint8_t threshold) {
        Figure(record, rule, threshold);
        if (record.figures) {
            counts.Add(*record.figures);
            pooled.blackSum += static_cast<std::uint64_t>(record.blackPixels);
            pooled.inkSum += static_cast<std::uint64_t>(record.figures->BlackPixels);
            if (record.histogram)
                *pooled.histogram += *record.histogram;
        } else {
            ++outcome.failed;
            onFailure(record);
        }
        if (!record.note.empty() && onNote)
            onNote(record);
        sink.Sheet(record);
    };
    MeasuringPool ahead(MeasuringPool::MachineThreads(), {},
                        rule.IsBlack() ? MeasuringPool::Reading::DarkLook
                                       : MeasuringPool::Reading::Histogram,
                        margins);
    // otsu-pooled: every record (2 KiB of histogram each), until all are read,
    // and their histograms summed.
    std::vector<SheetRecord> held;
    pixels::LumaHistogram together;
    for (std::int32_t row = 0; row < count; ++row) {
        ahead.OfferAhead(row, count, [&sheets](std::int32_t r) -> const SheetRef& {
            return sheets[std::size_t(r)];
        });
        SheetRecord record = MeasureSheet(ahead, row, sheets[std::size_t(row)]);
        if (!rule.IsPooled()) {
            send(record, 0);
            continue;
        }
        if (record.histogram)
            together += *record.histogram;
        held.push_back(std::move(record));
    }
    if (rule.IsPooled()) {
        const std::uint8_t threshold = pixels::OtsuThreshold(together);
        for (SheetRecord& record : held)
            send(record, threshold);
        pooled.threshold = threshold;
    } else if (rule.kind == ThresholdRule::Kind::Fixed) {
        pooled.threshold = rule.fixed;
    }
    if (counts.SheetCount() > 0)
        pooled.figures = counts.Pool();
    outcome.pooled = pooled.figures;
    outcome.threshold =
        ThresholdRuleText(rule, rule.IsPooled() ? pooled.threshold : std::nullopt);
    outcome.margins = SheetMarginsText(margins);
    sink.End(pooled);
    return outcome;
}

} // namespace tavo::report
