#pragma once

#include <array>
#include <memory>
#include <string>

namespace tavo {

// The process-wide record that the number and date texts follow. Texts are
// UTF-8; a "one character" setting holds the bytes of exactly one character.
struct LocaleSettings {
    std::string decimalSeparator = ".";
    std::string shortDatePattern = "m/d/yy";
    std::string dateSeparator = "/";
    std::string timeSeparator = ":";
    std::string longDatePattern = "mmmm d, yyyy";
    std::array<std::string, 12> shortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::array<std::string, 12> longMonthNames{"January", "February", "March",     "April",
                                               "May",     "June",     "July",      "August",
                                               "September", "October", "November", "December"};
    // Sunday first.
    std::array<std::string, 7> shortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::array<std::string, 7> longDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
};

// The settings in force. Reading is safe from any thread: a reload replaces the
// whole record, and a reader keeps the snapshot it took.
std::shared_ptr<const LocaleSettings> CurrentLocaleSettings();
void SetLocaleSettings(LocaleSettings settings);

} // namespace tavo
