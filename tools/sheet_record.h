#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "calculation.h"
#include "sheet.h"

namespace tavo::report {

// One sheet of a machine-form run: what was measured of it, or why it failed.
struct SheetRecord {
    std::int32_t number = 0;          // 1, 2, ... in the order given
    std::string path;                 // as given
    std::optional<std::int32_t> page; // the page within the file; none: the whole file
    std::int32_t pages = 1;           // the file's pages, with a page
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;
    std::optional<SheetFigures> figures; // only for a sheet measured whole
    std::string error; // the message as the error box shows it; empty when measured
};

// What a machine-form run writes, in this order: Begin, one Sheet per sheet,
// End. Each throws Error("Stream write error") when its bytes cannot be written.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void Begin(const std::string& code, const CivilDate& date) = 0;
    virtual void Sheet(const SheetRecord& record) = 0;
    // pooled: none when no sheet was measured.
    virtual void End(const std::optional<PooledFigures>& pooled) = 0;
};

} // namespace tavo::report
