#include "tools/messages.h"

#include <cstdio>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/text/number_text.h"

namespace tavo::report {

void Say(const std::string& text)
{
    std::fprintf(stderr, "lisanza-report: %s\n", text.c_str());
}

std::string SheetFailureText(std::int32_t number, const SheetRef& sheet,
                             const std::string& message)
{
    const std::string shown = ErrorBoxText(message);
    if (shown == ErrorBoxText(messages::CannotOpenFile(sheet.path)))
        return shown;
    return "sheet " + IntToStr(number) + " (" + PrintablePath(SheetText(sheet)) + "): " + shown;
}

std::string SheetNoteText(std::int32_t number, const SheetRef& sheet, const std::string& note)
{
    return "sheet " + IntToStr(number) + " (" + PrintablePath(SheetText(sheet)) + "): " + note;
}

} // namespace tavo::report
