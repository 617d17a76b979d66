#pragma once

#include <optional>
#include <string>

#include "report_qt_module.h"

namespace tavo::report_qt {

// The module's entry points, once loaded.
struct Module {
    decltype(&tavo_report_qt_load_locale_settings) loadLocaleSettings = nullptr;
    decltype(&tavo_report_qt_write_nameplate_page) writeNameplatePage = nullptr;
};

// Loads the module file fileName from the directory of the running executable;
// it stays loaded until the process ends. When it cannot be loaded, or lacks
// an entry point, returns nothing and sets problem to
// "cannot load <path>: <the loader's reason>".
std::optional<Module> LoadModule(const std::string& fileName, std::string& problem);

} // namespace tavo::report_qt
