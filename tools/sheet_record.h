#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "measure/errors/error.h"
#include "measure/pixels/luma_histogram.h"
#include "measure/run/calculation.h"
#include "measure/sheet.h"
#include "measure/sheet_rows.h"

namespace tavo::report {

// One sheet of a machine-form run: what was measured of it, or why it failed.
struct SheetRecord {
    std::int32_t number = 0;          // 1, 2, ... in the order given
    std::string path;                 // as given
    std::optional<std::int32_t> page; // the page within the file; none: the whole file
    std::int32_t pages = 1;           // the file's pages, with a page
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;
    // Only for a sheet measured whole: its figures, whose count is the ink
    // under the run's threshold rule (the pure black under black).
    std::optional<SheetFigures> figures;
    std::int32_t blackPixels = 0; // pure black, with figures
    // Under a rule other than black, with figures: the sheet's threshold and
    // luma histogram.
    std::optional<std::uint8_t> threshold;
    std::optional<pixels::LumaHistogram> histogram;
    // Under margins, with figures: the region measured (the sheet's pixels
    // inside the margins), whose pixels are the total.
    std::optional<SheetRegion> region;
    std::string note;  // a word about the sheet (grey_note.h); empty for none
    std::optional<Error> failure; // why the sheet was not measured; none when measured
};

// The record's failure as the error box shows it; empty when measured.
inline std::string FailureText(const SheetRecord& record)
{
    return record.failure ? ErrorBoxText(record.failure->what()) : std::string();
}

// The pooled record: the figures (none when no sheet was measured), the sums
// of pure black and of the ink, and under a threshold the threshold all
// sheets share (fixed or pooled Otsu; none for Otsu per sheet) and the sum of
// the sheets' histograms.
struct PooledRecord {
    std::optional<PooledFigures> figures;
    std::uint64_t blackSum = 0;
    std::uint64_t inkSum = 0;
    std::optional<std::uint8_t> threshold;
    std::optional<pixels::LumaHistogram> histogram;
};

// What a machine-form run writes, in this order: Begin, one Sheet per sheet,
// End. Each throws Error("Stream write error") when its bytes cannot be written.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void Begin(const std::string& code, const CivilDate& date) = 0;
    virtual void Sheet(const SheetRecord& record) = 0;
    virtual void End(const PooledRecord& pooled) = 0;
};

} // namespace tavo::report
