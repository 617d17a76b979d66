/*
 * Forwards a run's records to the wrapped sink and gathers the chart's data from them on the way,
 * one entry a sheet, until End moves the entries into the finished chart.
 */
#include "tools/chart_records.h"

namespace tavo::report {

chart::ChartSheet ChartSheetOf(const SheetRecord& record)
{
    chart::ChartSheet sheet;
    sheet.number = record.number;
    sheet.sheet = SheetRef{record.path, record.page.value_or(1), record.pages};
    sheet.width = record.width.value_or(0);
    sheet.height = record.height.value_or(0);
    sheet.figures = record.figures;
    sheet.error = FailureText(record);
    return sheet;
}

void ChartRecordSink::Begin(const std::string& code, const CivilDate& date)
{
    sink_.Begin(code, date);
}

void ChartRecordSink::Sheet(const SheetRecord& record)
{
    sink_.Sheet(record);
    sheets_.push_back(ChartSheetOf(record));
}

void ChartRecordSink::End(const PooledRecord& pooled)
{
    // Passed on first, so if the other sink throws, no chart is set.
    sink_.End(pooled);
    chart::ChartRun run;
    run.sheets = std::move(sheets_);
    if (pooled.figures)
        run.pooledDensity = pooled.figures->Density;
    chart_ = std::move(run);
}

} // namespace tavo::report
