#pragma once

#include <array>
#include <string>
#include <string_view>

// The kinds of paper a sheet may be written on, each by the code the report
// shows for it, in the order the main window's sheet-type list offers them.
namespace tavo {

struct SheetCode {
    std::string_view code;   // as the report writes it
    std::string_view paper;  // the paper, as lisanza-report's help describes it
};

inline constexpr std::array<SheetCode, 6> kSheetCodes{{
    {"0", "a sheet without ruling, such as blank A4"},
    {"Q10", "squares of 1 cm"},
    {"Q4", "squares of 0.4 cm"},
    {"Q5", "squares of 0.5 cm"},
    {"R10", "lines 1 cm apart"},
    {"Z", "any other kind of paper"},
}};

// The codes in table order, joined by ", ": "0, Q10, ..., Z".
inline std::string SheetCodeList()
{
    std::string list;
    for (const SheetCode& sheet : kSheetCodes) {
        if (!list.empty())
            list += ", ";
        list += sheet.code;
    }
    return list;
}

} // namespace tavo
