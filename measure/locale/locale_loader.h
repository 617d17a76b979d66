#pragma once

#include "measure/text/locale_settings.h"

#include <functional>
#include <string>

class QLocale;
class QString;

namespace tavo {

// The record filled from Qt locales, with the defaults where they give nothing:
// the decimal separator from numeric, the date patterns, the date and time
// separators and the names from time. A C or POSIX locale gives the defaults
// for its part.
LocaleSettings LocaleSettingsFrom(const QLocale& numeric, const QLocale& time);
LocaleSettings LocaleSettingsFrom(const QLocale& locale);

// Looks up an environment variable: its value, or null when it is not set.
using Environment = std::function<const char*(const char* name)>;

// The locale name that the environment chooses for a category ("LC_NUMERIC",
// "LC_TIME"): LC_ALL, then the category's own variable, then LANG, the first
// that is set and not empty; "C" when none is.
std::string CategoryLocaleName(const char* category, const Environment& environment);

// The Qt locale of a name such as "it_IT.UTF-8"; "C", "POSIX" (with or without
// a codeset) and names Qt does not know give the C locale.
QLocale LocaleNamed(const std::string& name);

// The record for the locales that the environment chooses.
LocaleSettings LocaleSettingsFromEnvironment(const Environment& environment);

// A Qt date format (QLocale::dateFormat) rewritten in the pattern language of
// the date text, so that both give the same text. A literal character equal to
// dateSeparator (one character) is written as "/", the date separator.
std::string DatePatternFromQt(const QString& format, const std::string& dateSeparator = {});

// Fills the settings in force from the user's locale, as the process
// environment chooses it.
// Called at start-up and again whenever the user's settings change.
void LoadLocaleSettings();

} // namespace tavo
