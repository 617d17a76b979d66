#include "machine_run.h"

#include "error.h"
#include "measuring_pool.h"

namespace tavo::report {

namespace {

// The one place a sheet's record is built. A page of a document of several
// pages has its page; a file that is one sheet has none.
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
        const std::int32_t black = ahead.TakeCount(row, {});
        record.figures = FormSheetFigures(black, size.width, size.height);
    } catch (const Error& error) {
        record.figures.reset();
        record.error = ErrorBoxText(error.what());
    }
    return record;
}

} // namespace

MachineOutcome RunMachineForm(const std::vector<SheetRef>& sheets, const std::string& code,
                              RecordSink& sink,
                              const std::function<void(const SheetRecord&)>& onFailure)
{
    const auto count = static_cast<std::int32_t>(sheets.size());
    sink.Begin(code, Today());
    MachineOutcome outcome;
    PooledCounts counts;
    MeasuringPool ahead(MeasuringPool::MachineThreads());
    for (std::int32_t row = 0; row < count; ++row) {
        ahead.OfferAhead(row, count, [&sheets](std::int32_t r) -> const SheetRef& {
            return sheets[std::size_t(r)];
        });
        const SheetRecord record = MeasureSheet(ahead, row, sheets[std::size_t(row)]);
        if (record.figures) {
            counts.Add(*record.figures);
        } else {
            ++outcome.failed;
            onFailure(record);
        }
        sink.Sheet(record);
    }
    if (counts.SheetCount() > 0)
        outcome.pooled = counts.Pool();
    sink.End(outcome.pooled);
    return outcome;
}

} // namespace tavo::report
