#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "measure/sheet.h"
#include "measure/sheet_margins.h"
#include "measure/text/date_text.h"
#include "measure/text/extended.h"
#include "measure/threshold_rule.h"

namespace tavo {

// The figures of the last completed calculation.
struct CalculationResult {
    std::int32_t PageCount = 0;
    Extended Density = 0;     // averaged lisanza, mVoK
    Extended WrittenMpx = 0;  // black pixels of all sheets, millions (the nameplate's name)
    std::string SheetCode;
    // The ink threshold's name as the report gives it (ThresholdRuleText);
    // empty under the pure-black rule.
    std::string Threshold = {};
    // The margins as the report names them (SheetMarginsText); empty for none.
    std::string Margins = {};
};

// What the calculation run needs of its window. The main window implements it,
// and so do the tests and the headless lisanza-report. Texts are UTF-8 bytes.
class CalculationView {
public:
    virtual ~CalculationView() = default;

    virtual std::int32_t RowCount() = 0;                // read again when needed
    // The row's sheet: its path, as stored, and, for a page of a TIFF or PDF
    // document, the page.
    virtual SheetRef RowSheet(std::int32_t row) = 0;
    virtual std::string CountLabelText() = 0;           // lcount
    virtual std::string SheetCodeText() = 0;            // lcode
    // The rule that decides which pixels are written (read once, as the run
    // starts); pure black unless the view says otherwise.
    virtual ThresholdRule Threshold() { return {}; }
    // The margins every sheet is measured inside (read once, as the run
    // starts); none unless the view says otherwise.
    virtual SheetMargins Margins() { return {}; }
    // Whether the view wants, under the pure-black rule, the sheets that look
    // like grey scans pointed out (grey_note.h): each is then told to
    // NoteGreySheet once its lines are in the report, which keeps its bytes.
    virtual bool WantsGreyNotes() { return false; }
    virtual void NoteGreySheet(std::int32_t /*row*/, const SheetRef& /*sheet*/,
                               const std::string& /*note*/) {}

    virtual void ClearReport() = 0;
    virtual void AppendReportLine(const std::string& line) = 0;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void SetProgressMaximum(std::int32_t maximum) = 0;
    virtual void SetProgressPosition(std::int32_t position) = 0;
    virtual void SetResultsLabel(const std::string& text) = 0;
    virtual std::string ResultsLabel() = 0;
    virtual void EnableResultButtons() = 0;
    virtual void StoreResult(const CalculationResult& result) = 0;
    // A sheet measured, once its figures are in the report: its row, its
    // sheet, size and figures. For a view that keeps the sheets' figures (the
    // chart of the run); the others leave it be.
    virtual void SheetMeasured(std::int32_t /*row*/, const SheetRef& /*sheet*/,
                               std::int32_t /*width*/, std::int32_t /*height*/,
                               const SheetFigures& /*figures*/)
    {
    }

    // Runs after every pixel column and after every sheet. A step that throws
    // ends the run with what it threw.
    virtual void ProcessMessages() = 0;
    virtual CivilDate CurrentDate() = 0;
};

// The figures pooled over a run's sheets: pixels, not the sheets' own figures,
// so a larger sheet weighs more.
struct PooledFigures {
    std::int32_t SheetCount = 0;
    Extended BlackSum = 0;   // ΣB
    Extended TotalSum = 0;   // ΣT
    Extended Density = 0;    // averaged lisanza, mVoK: ΣB / ΣT / 0.5 * 1000
    Extended WrittenMpx = 0; // ΣB / 1000000, black megapixels (the nameplate's name)
    Extended TotalMpx = 0;   // ΣT / 1000000
};

// The counts of the sheets measured so far, in sheet order. Each is kept as its
// general float text and read back when the figures are pooled; the counts are
// whole numbers below 2^31, so the texts give them back exactly.
class PooledCounts {
public:
    void Add(const SheetFigures& sheet);
    std::int32_t SheetCount() const { return std::int32_t(blackCounts_.size()); }
    // Throws Error("Invalid floating point operation") when there is no pixel
    // at all (0 / 0).
    PooledFigures Pool() const;

private:
    std::vector<std::string> blackCounts_;
    std::vector<std::string> pixelTotals_;
};

// The report's fixed texts.
std::string ReportTitleLine(); // "TAVO 1.2 - by Orvanni - " + the maker's host name

// A threshold rule other than pure black as the report and the nameplate name
// it, in Italian: "fissa a 100", "Otsu per foglio", "Otsu per documento"
// (with its value once known: "Otsu per documento, 117"). Empty for black.
std::string ThresholdRuleText(const ThresholdRule& rule, std::optional<std::uint8_t> pooled = {});

// Runs the calculation over the view's rows. Throws Error on the first failure,
// leaving the view as the run had left it at that point. A stop requested on
// `stop` ends the run at its next column step (or at once while it waits for a
// sheet measured ahead), quietly: the view stays as the run left it.
void RunCalculation(CalculationView& view, std::stop_token stop = {});

} // namespace tavo
