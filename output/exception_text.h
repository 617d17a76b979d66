#pragma once

#include <exception>
#include <string>

namespace tavo {

// The message of any failure, as the error box and the report tool show it
// (before the full stop): an Error's or another standard exception's own
// message, "Out of memory" for a failed allocation, "Unknown error" for
// anything else, and for no failure at all.
std::string ExceptionText(std::exception_ptr failure);

} // namespace tavo
