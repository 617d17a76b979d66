#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "measure/text/extended.h"
#include "measure/text/locale_settings.h"

namespace tavo {

// General float text: up to 15 significant digits, fixed or exponent notation.
std::string FloatToStr(Extended value, const LocaleSettings& settings);
std::string FloatToStr(Extended value); // with the settings in force

// Float parse; throws Error("'<text>' is not a valid floating point value").
Extended StrToFloat(std::string_view text, const LocaleSettings& settings);
Extended StrToFloat(std::string_view text);

// Integer text.
std::string IntToStr(std::int32_t value);

} // namespace tavo
