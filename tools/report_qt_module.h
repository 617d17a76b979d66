#pragma once

// The part of lisanza-report that needs Qt: the user's locale settings and the
// nameplate page. It is built as a module next to the executable and loaded
// only when needed, so that a run in the C locale starts without mapping Qt.
//
// The module holds its own copy of the core, its symbols hidden; only the two
// entry points below are exported. Both sides are built together by one
// compiler against one libstdc++ (linked into the executable, shared by the
// module), so the core's records pass by pointer. No
// exception crosses the boundary: an entry point returns a status and leaves
// the failure's text in *failure.

#include <string>

#include "calculation.h"
#include "locale_settings.h"

namespace tavo::report_qt {

enum Status : int {
    kDone = 0,
    kFailed = 1,   // the core's Error; *failure holds its message as thrown
    kBroken = 2,   // any other exception; *failure holds what it said
};

inline constexpr const char* kLoadLocaleSettings = "tavo_report_qt_load_locale_settings";
inline constexpr const char* kWriteNameplatePage = "tavo_report_qt_write_nameplate_page";

} // namespace tavo::report_qt

extern "C" {

// Fills *settings from the user's locale (QLocale::system()).
__attribute__((visibility("default"))) int tavo_report_qt_load_locale_settings(
    tavo::LocaleSettings* settings, std::string* failure) noexcept;

// Writes the nameplate page of *result to path (a file name as given on the
// command line), dated today in the given settings: the caller's settings in
// force, since the module's copy of the core has its own.
__attribute__((visibility("default"))) int tavo_report_qt_write_nameplate_page(
    const char* path, const tavo::CalculationResult* result,
    const tavo::LocaleSettings* settings, std::string* failure) noexcept;

} // extern "C"
