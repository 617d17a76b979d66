#pragma once

#include <optional>

#include "chart/chart_run.h"
#include "tools/sheet_record.h"

namespace tavo::report {

// The sheet of a machine-form record as the chart shows it: measured, or a
// gap with the record's message.
chart::ChartSheet ChartSheetOf(const SheetRecord& record);

// Passes a machine-form run's records on to another sink and keeps, for
// --chart, every sheet and the pooled lisanza. The chart is there once End
// has been passed on.
class ChartRecordSink final : public RecordSink {
public:
    explicit ChartRecordSink(RecordSink& sink) : sink_(sink) {}

    void Begin(const std::string& code, const CivilDate& date) override;
    void Sheet(const SheetRecord& record) override;
    void End(const PooledRecord& pooled) override;

    // The run's chart, once End has been passed on; none before.
    const std::optional<chart::ChartRun>& Chart() const { return chart_; }

private:
    RecordSink& sink_;
    std::vector<chart::ChartSheet> sheets_;
    std::optional<chart::ChartRun> chart_;
};

} // namespace tavo::report
