/*
 * Builds the nameplate page of a result in memory, then hands its lines to WriteLinesToFile, whose
 * errors reach the caller.
 */
#include "output/nameplate_page_writer.h"

#include "measure/text/date_text.h"
#include "output/line_file.h"
#include "output/nameplate_page.h"
#include "output/nameplate_texts.h"

namespace tavo {

void WriteNameplatePage(const std::string& path, const CalculationResult& result)
{
    const std::vector<std::string> page =
        NameplatePage(FormatNameplate(result), DateToStr(Today()));
    WriteLinesToFile(path, page);
}

} // namespace tavo
