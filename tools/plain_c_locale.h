#pragma once

namespace tavo {

// Whether the environment (NAME=value entries, ending with a null pointer, as
// in environ) plainly selects the C locale, so that the locale settings are
// the built-in defaults without asking Qt. LC_ALL, when set and not empty,
// decides alone: "C" or "POSIX". Otherwise LANG and every LC_* variable must
// be unset, empty, "C" or "POSIX". Anything else, C.UTF-8 included, is not
// plainly C: it may carry other texts, and only Qt can tell. Where LC_ALL
// occurs twice the first entry counts, as for getenv; a repeated LANG or LC_*
// entry counts against C if any of its values does.
bool IsPlainCLocale(const char* const* environment);

} // namespace tavo
