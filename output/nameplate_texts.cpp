/*
 * Turns a calculation's figures into the nameplate's value texts. The overload taking a whole
 * result calls the one taking single figures, then adds the threshold and the margins.
 */
#include "output/nameplate_texts.h"

#include "measure/text/number_text.h"

namespace tavo {

NameplateTexts FormatNameplate(std::int32_t pageCount, const std::string& sheetCode,
                               Extended density, Extended writtenMpx)
{
    NameplateTexts texts;
    texts.Density = FloatToStr(density) + " mVok";  // lower-case k, unlike the report's mVoK
    texts.WrittenMpx = FloatToStr(writtenMpx) + " Mpx";
    texts.PageCount = IntToStr(pageCount);
    texts.SheetCode = sheetCode;
    return texts;
}

NameplateTexts FormatNameplate(const CalculationResult& result)
{
    NameplateTexts texts =
        FormatNameplate(result.PageCount, result.SheetCode, result.Density, result.WrittenMpx);
    // Copied as they stand: an empty text keeps its row off the page.
    texts.Threshold = result.Threshold;
    texts.Margins = result.Margins;
    return texts;
}

} // namespace tavo
