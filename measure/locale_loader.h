#pragma once

#include "locale_settings.h"

class QLocale;

namespace tavo {

// The record filled from a Qt locale, with the defaults where it gives nothing.
// The C and POSIX locales give the defaults.
LocaleSettings LocaleSettingsFrom(const QLocale& locale);

// Fills the settings in force from the user's locale (LC_ALL, LANG).
// Called at start-up and again whenever the user's settings change.
void LoadLocaleSettings();

} // namespace tavo
