// The Qt module of lisanza-report (see report_qt_module.h).

#include "report_qt_module.h"

#include <QLocale>

#include <exception>

#include "error.h"
#include "locale_loader.h"
#include "report_html.h"

namespace {

using namespace tavo::report_qt;

// Runs work and turns its outcome into a status. The handler for Error comes first so that the
// core's own failures keep their separate status, and on success *failure is left as it was.
template <typename Work>
int Guarded(std::string* failure, Work work) noexcept
{
    try {
        work();
        return kDone;
    } catch (const tavo::Error& error) {
        *failure = error.what();
        return kFailed;
    } catch (const std::exception& error) {
        *failure = error.what();
        return kBroken;
    } catch (...) {
        *failure = "unknown exception";
        return kBroken;
    }
}

} // namespace

extern "C" int tavo_report_qt_load_locale_settings(tavo::LocaleSettings* settings,
                                                   std::string* failure) noexcept
{
    // If building the settings throws, the assignment never happens and *settings keeps its old
    // value.
    return Guarded(failure, [&] { *settings = tavo::LocaleSettingsFrom(QLocale::system()); });
}

extern "C" int tavo_report_qt_write_nameplate_page(const char* path,
                                                   const tavo::CalculationResult* result,
                                                   const tavo::LocaleSettings* settings,
                                                   std::string* failure) noexcept
{
    return Guarded(failure, [&] {
        // Must come before the page is written, since WriteNameplatePage is not handed the
        // settings.
        tavo::SetLocaleSettings(*settings);
        tavo::WriteNameplatePage(path, *result);
    });
}
