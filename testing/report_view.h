#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "measure/run/calculation.h"
#include "measure/sheet_ref.h"

namespace tavo::testing {

// A window stand-in for whole runs: the rows' sheets go in, the report and the
// results label come out; everything else the run tells it is let go.
class ReportView final : public CalculationView {
public:
    std::vector<SheetRef> sheets;
    std::vector<std::string> report;
    std::string results;
    bool stored = false;

    std::int32_t RowCount() override { return std::int32_t(sheets.size()); }
    SheetRef RowSheet(std::int32_t row) override { return sheets.at(std::size_t(row)); }
    std::string CountLabelText() override { return std::to_string(sheets.size()); }
    std::string SheetCodeText() override { return "0"; }
    void ClearReport() override { report.clear(); }
    void AppendReportLine(const std::string& line) override { report.push_back(line); }
    void SetStatus(const std::string&) override {}
    void SetProgressMaximum(std::int32_t) override {}
    void SetProgressPosition(std::int32_t) override {}
    void SetResultsLabel(const std::string& text) override { results = text; }
    std::string ResultsLabel() override { return results; }
    void EnableResultButtons() override {}
    void StoreResult(const CalculationResult&) override { stored = true; }
    void ProcessMessages() override {}
    CivilDate CurrentDate() override { return {2006, 1, 18}; }
};

} // namespace tavo::testing
