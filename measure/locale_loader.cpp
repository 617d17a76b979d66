#include "locale_loader.h"

#include <QLocale>

namespace tavo {

LocaleSettings LocaleSettingsFrom(const QLocale&)
{
    return LocaleSettings{}; // filled in by the number-texts work
}

void LoadLocaleSettings()
{
    SetLocaleSettings(LocaleSettingsFrom(QLocale::system()));
}

} // namespace tavo
