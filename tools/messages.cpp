/*
 * Builds the one-line texts that a run reports about its sheets, and writes such lines to standard
 * error behind a common prefix.
 */
#include "tools/messages.h"

#include <cstdio>

#include "measure/errors/error.h"
#include "measure/text/number_text.h"
#include "measure/text/printable_path.h"

namespace tavo::report {

void Say(const std::string& text)
{
    std::fprintf(stderr, "lisanza-report: %s\n", text.c_str());
}

std::string SheetFailureText(std::int32_t number, const SheetRef& sheet, const Error& failure)
{
    const std::string shown = ErrorBoxText(failure.what());
    // Page 0 together with the sheet's own path means the message already names this sheet, and a
    // prefix would only repeat it.
    if (failure.Kind() == ErrorKind::CannotOpenFile && failure.Details().path == sheet.path
        && failure.Details().page == 0)
        return shown;
    return "sheet " + IntToStr(number) + " (" + PrintablePath(SheetText(sheet)) + "): " + shown;
}

std::string SheetNoteText(std::int32_t number, const SheetRef& sheet, const std::string& note)
{
    return "sheet " + IntToStr(number) + " (" + PrintablePath(SheetText(sheet)) + "): " + note;
}

} // namespace tavo::report
