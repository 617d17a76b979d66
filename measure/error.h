#pragma once

#include <stdexcept>
#include <string>

namespace tavo {

// The one failure type of the core. It carries the message exactly as the user
// is to read it in the default error box (before the full stop that box may add).
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

} // namespace tavo
