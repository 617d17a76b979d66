/*
 * Runs the calculation against a view that prints the report as it arrives. RunTextForm builds a
 * ConsoleView and hands it to RunCalculation, which calls back into it. The view remembers the
 * result, the number of sheets done and whether output failed, and from these RunTextForm takes
 * its return value or the message for standard error.
 */
#include "tools/text_run.h"

#include <cstdio>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/text/number_text.h"
#include "tools/messages.h"

namespace tavo::report {

namespace {

class ConsoleView final : public CalculationView {
public:
    ConsoleView(const std::vector<SheetRef>& sheets, std::string code, const ThresholdRule& rule,
                chart::ChartRun* chart, const SheetMargins& margins)
        : sheets_(sheets), countText_(IntToStr(std::int32_t(sheets_.size()))),
          code_(std::move(code)), rule_(rule), margins_(margins), chart_(chart)
    {
    }

    std::int32_t RowCount() override { return std::int32_t(sheets_.size()); }
    // Rows count from 0, while the sheet numbers in messages and in the chart are row + 1.
    SheetRef RowSheet(std::int32_t row) override { return sheets_[std::size_t(row)]; }
    std::string CountLabelText() override { return countText_; }
    std::string SheetCodeText() override { return code_; }
    ThresholdRule Threshold() override { return rule_; }
    SheetMargins Margins() override { return margins_; }
    bool WantsGreyNotes() override { return true; }
    void NoteGreySheet(std::int32_t row, const SheetRef& sheet, const std::string& note) override
    {
        // After the sheet's lines, which are out before the note.
        std::fflush(stdout);
        Say(SheetNoteText(row + 1, sheet, note));
    }

    // Lines already passed to standard output cannot be taken back, so clearing does nothing.
    void ClearReport() override {}
    void AppendReportLine(const std::string& line) override
    {
        // A short count means the buffer could not be passed on (a full disk,
        // a closed pipe): no use measuring on.
        if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() ||
            std::fwrite("\r\n", 1, 2, stdout) != 2) {
            // Set before the throw, because a sheet's failure also reaches RunTextForm as an Error
            // and only this flag tells the two apart.
            outputFailed_ = true;
            throw Error(messages::kStreamWriteError);
        }
    }
    void SetStatus(const std::string&) override {}
    void SetProgressMaximum(std::int32_t) override {}
    // The run sets it to k once sheet k is complete.
    void SetProgressPosition(std::int32_t position) override { sheetsDone_ = position; }
    void SetResultsLabel(const std::string& text) override { results_ = text; }
    std::string ResultsLabel() override { return results_; }
    void EnableResultButtons() override {}
    void StoreResult(const CalculationResult& result) override { result_ = result; }
    void SheetMeasured(std::int32_t row, const SheetRef& sheet, std::int32_t width,
                       std::int32_t height, const SheetFigures& figures) override
    {
        if (chart_ == nullptr)
            return;
        chart::ChartSheet measured;
        measured.number = row + 1;
        measured.sheet = sheet;
        measured.width = width;
        measured.height = height;
        measured.figures = figures;
        // Sheets are added as they are measured, so a run that fails later leaves the earlier ones
        // in the chart.
        chart_->sheets.push_back(std::move(measured));
    }
    void ProcessMessages() override {}
    CivilDate CurrentDate() override { return Today(); }

    const CalculationResult& Result() const { return result_; }
    bool OutputFailed() const { return outputFailed_; }
    std::int32_t SheetsDone() const { return sheetsDone_; }

private:
    const std::vector<SheetRef>& sheets_;
    // Computed from sheets_, and members are initialised in the order of declaration, so it must
    // stay below sheets_.
    std::string countText_;
    std::string code_;
    ThresholdRule rule_;
    SheetMargins margins_;
    chart::ChartRun* chart_;
    std::string results_;
    CalculationResult result_;
    std::int32_t sheetsDone_ = 0;
    bool outputFailed_ = false;
};

} // namespace

std::optional<CalculationResult> RunTextForm(const std::vector<SheetRef>& sheets,
                                             const std::string& code, const ThresholdRule& rule,
                                             chart::ChartRun* chart, const SheetMargins& margins)
{
    ConsoleView view(sheets, code, rule, chart, margins);
    // Only Error is handled here; another exception passes on to the caller.
    try {
        RunCalculation(view);
    } catch (const Error& error) {
        // Sends out the buffered report lines first, so that they come before the message where
        // both streams share one terminal.
        std::fflush(stdout);
        // The count of sheets done is also the index of the one in progress: with 2 done out of 5,
        // sheets[2] is reported as sheet 3. Once the count equals the number of sheets, the error
        // belongs to none of them and is shown without a sheet.
        const std::size_t failing = std::size_t(view.SheetsDone());
        // Asked first, or a full disk would be blamed on the sheet being measured.
        if (view.OutputFailed())
            Say("standard output: " + ErrorBoxText(error.what()));
        else if (failing < sheets.size())
            Say(SheetFailureText(std::int32_t(failing + 1), sheets[failing], error));
        else
            Say(ErrorBoxText(error.what()));
        return std::nullopt;
    }
    // Reached only after a completed run, so a failed one leaves pooledDensity untouched.
    if (chart != nullptr)
        chart->pooledDensity = view.Result().Density;
    return view.Result();
}

} // namespace tavo::report
