#pragma once

#include <string>

#include "measure/text/locale_settings.h"

namespace tavo {

struct CivilDate {
    int year = 1900;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
};

// Today's date in local time.
CivilDate Today();

// The date formatted with the short date pattern (at most 256 characters).
std::string DateToStr(const CivilDate& date, const LocaleSettings& settings);
std::string DateToStr(const CivilDate& date); // with the settings in force

} // namespace tavo
