#pragma once

#include <cstdint>
#include <string>

namespace tavo::report {

// Writes one line on standard error: "lisanza-report: " and the text.
void Say(const std::string& text);

// The failure of a sheet as its line says it: the message as the error box
// shows it, after "sheet K (PATH): " unless the message names the sheet itself
// ("Cannot open file PATH.").
std::string SheetFailureText(std::int32_t number, const std::string& path,
                             const std::string& message);

} // namespace tavo::report
