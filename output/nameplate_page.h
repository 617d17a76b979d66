#pragma once

#include <string>
#include <vector>

namespace tavo {

// The texts of the nameplate's four value labels, as they stand.
struct NameplateTexts {
    std::string Density;     // lt1, e.g. "52,5 mVok"
    std::string PageCount;   // lt3
    std::string WrittenMpx;  // lt2, black megapixels, e.g. "1,3125 Mpx" (the nameplate's name)
    std::string SheetCode;   // lt4
    // The ink threshold the figures were counted under, as the report names
    // it; empty under pure black, which the nameplate does not name.
    std::string Threshold = {};
    // The margins the sheets were measured inside, as the report names them;
    // empty for none (the whole sheets), which the nameplate does not name.
    std::string Margins = {};
};

// The 42 lines of the nameplate page, without line ends (46 with a
// threshold, named in a row of its own after the sheet code; 4 more with
// margins, in a row after that). The page declares
// ISO-8859-1 and is written in it: the texts put in (UTF-8) become one byte per
// character, and a character beyond that set becomes a character reference
// ("&#8364;" for the euro sign). Texts of plain ASCII go in byte for byte.
// Bytes that are not UTF-8 stand as U+FFFD, "&#65533;".
std::vector<std::string> NameplatePage(const NameplateTexts& texts, const std::string& dateText);

// A UTF-8 text as the page holds it.
std::string InPageCharset(const std::string& text);

} // namespace tavo
