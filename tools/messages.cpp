#include "messages.h"

#include <cstdio>

#include "error.h"
#include "text/number_text.h"
#include "error_messages.h"

namespace tavo::report {

void Say(const std::string& text)
{
    std::fprintf(stderr, "lisanza-report: %s\n", text.c_str());
}

std::string SheetFailureText(std::int32_t number, const std::string& path,
                             const std::string& message)
{
    const std::string shown = ErrorBoxText(message);
    if (shown == ErrorBoxText(messages::CannotOpenFile(path)))
        return shown;
    return "sheet " + IntToStr(number) + " (" + PrintablePath(path) + "): " + shown;
}

} // namespace tavo::report
