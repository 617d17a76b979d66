#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "measure/sheet_ref.h"

namespace tavo {

// The sheets the next calculation will measure, with the two texts the main
// window shows beside them: the selected-file display above the list and the
// count display. Free of window code; the main window renders it.
//
// Rows keep the order in which they were added and are never renumbered: a
// row's number text is fixed when the row is added (the row count right after
// it), so a deletion leaves a gap and a later row can repeat a number.
class SheetList {
public:
    struct Row {
        std::string number; // column "N."
        std::string path;   // column "File": the sheet's text (a page shows its page)
        SheetRef sheet;     // what the calculation measures
    };

    const std::vector<Row>& Rows() const { return rows_; }
    std::int32_t RowCount() const { return static_cast<std::int32_t>(rows_.size()); }

    // What the selected-file display shows: the path after a one-file add,
    // "[n files scelti]" after a several-file add, empty after a clear or delete.
    const std::string& SelectedFileText() const { return selectedFileText_; }
    // What the count display shows: the integer text of the row count.
    const std::string& CountText() const { return countText_; }

    // One chosen file that has already loaded as a sheet.
    void AddOne(const std::string& path);
    // One chosen file that has already loaded, as its sheets (a row per page).
    void AddOne(const std::vector<SheetRef>& sheets);
    // Two or more chosen files, in the dialog's order; none of them is checked.
    void AddSeveral(const std::vector<std::string>& paths);
    // Two or more chosen files (files of them), as their sheets in order.
    void AddSeveral(std::size_t files, const std::vector<SheetRef>& sheets);
    // Removes every row.
    void Clear();
    // Removes the row at the remembered position. A negative position does
    // nothing, and so does a position that names no row (after a clear, or
    // after the last row was deleted); returns whether a row went.
    bool DeleteAt(std::int32_t position);
    // The user edited a number in place: only the shown text changes.
    void EditNumber(std::int32_t row, const std::string& text);
    // Sets the count display from the row count.
    void RefreshCount();

private:
    void Append(const SheetRef& sheet);

    std::vector<Row> rows_;
    std::string selectedFileText_;
    std::string countText_ = "0";
};

} // namespace tavo
