/*
 * Keeps the rows and the two display texts in step. Both ways of adding end in Append, which
 * numbers the row and refreshes the count, while the callers set the selected-file text.
 */
#include "app/sheet_list.h"

#include "measure/text/number_text.h"

namespace tavo {

// The sheet must not refer into rows_, since push_back may move the rows.
void SheetList::Append(const SheetRef& sheet)
{
    // The row is in the list before its number is set, so the number is the
    // count that includes it; setting the number refreshes the count display.
    rows_.push_back(Row{});
    rows_.back().number = IntToStr(RowCount());
    RefreshCount();
    rows_.back().path = SheetText(sheet);
    rows_.back().sheet = sheet;
}

void SheetList::AddOne(const std::string& path)
{
    AddOne(std::vector<SheetRef>{SheetRef{path}});
}

void SheetList::AddOne(const std::vector<SheetRef>& sheets)
{
    // Nothing to add leaves the previous selected-file text standing.
    if (sheets.empty()) {
        return;
    }
    selectedFileText_ = sheets.front().path;
    for (const SheetRef& sheet : sheets) {
        Append(sheet);
    }
}

void SheetList::AddSeveral(const std::vector<std::string>& paths)
{
    std::vector<SheetRef> sheets;
    for (const std::string& path : paths) {
        sheets.push_back(SheetRef{path});
    }
    AddSeveral(paths.size(), sheets);
}

void SheetList::AddSeveral(std::size_t files, const std::vector<SheetRef>& sheets)
{
    // Counts files, not rows: two files of three pages and one page add four rows under "[2 files
    // scelti]".
    selectedFileText_ = "[" + IntToStr(static_cast<std::int32_t>(files)) + " files scelti]";
    for (const SheetRef& sheet : sheets) {
        Append(sheet);
    }
}

void SheetList::Clear()
{
    rows_.clear();
    selectedFileText_.clear();
    RefreshCount();
}

bool SheetList::DeleteAt(std::int32_t position)
{
    if (position < 0 || position >= RowCount()) {
        return false;
    }
    // The other rows keep their numbers: deleting position 1 of 1, 2, 3 leaves 1, 3, and the next
    // row added is 3 again.
    rows_.erase(rows_.begin() + position);
    RefreshCount();
    selectedFileText_.clear();
    return true;
}

void SheetList::EditNumber(std::int32_t row, const std::string& text)
{
    // at() throws for a row outside the list; a negative one converts to a huge index and throws
    // too.
    rows_.at(static_cast<std::size_t>(row)).number = text;
    RefreshCount();
}

void SheetList::RefreshCount()
{
    countText_ = IntToStr(RowCount());
}

} // namespace tavo
