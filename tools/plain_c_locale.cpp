/*
 * Judges the locale in one pass over the environment, keeping the value of LC_ALL apart from the
 * verdict on the other variables because it may come before or after them.
 */
#include "plain_c_locale.h"

#include <optional>
#include <string_view>

namespace tavo {

namespace {

bool IsCName(std::string_view value)
{
    return value == "C" || value == "POSIX";
}

} // namespace

bool IsPlainCLocale(const char* const* environment)
{
    std::optional<std::string_view> all;   // LC_ALL's value, set or empty
    bool othersPlain = true;
    for (; environment && *environment; ++environment) {
        const std::string_view entry = *environment;
        const std::size_t equals = entry.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view name = entry.substr(0, equals);
        const std::string_view value = entry.substr(equals + 1);
        if (name == "LC_ALL") {
            if (!all)
                all = value;
        } else if ((name == "LANG" || name.starts_with("LC_")) && !value.empty() &&
                   !IsCName(value)) {
            othersPlain = false;
        }
    }
    // With LANG=de_DE.UTF-8, LC_ALL=C gives true here, while an empty LC_ALL falls through and
    // gives false.
    if (all && !all->empty())
        return IsCName(*all);
    return othersPlain;
}

} // namespace tavo
