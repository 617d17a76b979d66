#include "nameplate_page_writer.h"

#include "text/date_text.h"
#include "line_file.h"
#include "nameplate_page.h"
#include "nameplate_texts.h"

namespace tavo {

void WriteNameplatePage(const std::string& path, const CalculationResult& result)
{
    const std::vector<std::string> page =
        NameplatePage(FormatNameplate(result), DateToStr(Today()));
    WriteLinesToFile(path, page);
}

} // namespace tavo
