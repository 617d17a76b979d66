#pragma once

#include "locale_settings.h"

#include <string>

class QLocale;
class QString;

namespace tavo {

// The record filled from a Qt locale, with the defaults where it gives nothing.
// The C and POSIX locales give the defaults.
LocaleSettings LocaleSettingsFrom(const QLocale& locale);

// A Qt date format (QLocale::dateFormat) rewritten in the pattern language of
// the date text, so that both give the same text. A literal character equal to
// dateSeparator (one character) is written as "/", the date separator.
std::string DatePatternFromQt(const QString& format, const std::string& dateSeparator = {});

// Fills the settings in force from the user's locale (LC_ALL, LANG).
// Called at start-up and again whenever the user's settings change.
void LoadLocaleSettings();

} // namespace tavo
