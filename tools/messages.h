#pragma once

#include <cstdint>
#include <string>

#include "measure/errors/error.h"
#include "measure/sheet_ref.h"

namespace tavo::report {

// Writes one line on standard error: "lisanza-report: " and the text.
void Say(const std::string& text);

// The failure of a sheet as its line says it: the message as the error box
// shows it, after "sheet K (PATH): " unless the message names the sheet itself
// ("Cannot open file PATH.").
// A page of a document shows as the report's "Nome file:" line shows it.
std::string SheetFailureText(std::int32_t number, const SheetRef& sheet, const Error& failure);

// A note about a sheet: "sheet K (PATH): " and the note.
std::string SheetNoteText(std::int32_t number, const SheetRef& sheet, const std::string& note);

} // namespace tavo::report
