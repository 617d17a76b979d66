#pragma once

#include <string>
#include <vector>

namespace tavo {

// The texts of the nameplate's four value labels, as they stand.
struct NameplateTexts {
    std::string Density;     // lt1, e.g. "52,5 mVok"
    std::string PageCount;   // lt3
    std::string WrittenMpx;  // lt2, e.g. "1,3125 Mpx"
    std::string SheetCode;   // lt4
};

// The 42 lines of the nameplate page, without line ends.
std::vector<std::string> NameplatePage(const NameplateTexts& texts, const std::string& dateText);

} // namespace tavo
