#pragma once

#include <cstdint>
#include <string>

#include "measure/run/calculation.h"
#include "measure/text/extended.h"
#include "output/nameplate_page.h"

namespace tavo {

// The four value texts of the nameplate as the window shows them, with the
// number texts of the settings in force: the density and the black megapixels
// (writtenMpx, the nameplate's name) as general float text with " mVok" and
// " Mpx", the page count as integer text, the sheet code unchanged.
NameplateTexts FormatNameplate(std::int32_t pageCount, const std::string& sheetCode,
                               Extended density, Extended writtenMpx);
NameplateTexts FormatNameplate(const CalculationResult& result);

} // namespace tavo
