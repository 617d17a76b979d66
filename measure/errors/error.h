#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace tavo {

// The one failure type of the core. It carries the message exactly as the user
// is to read it in the default error box (before the full stop that box may add).
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// The message of any failure, as the error box and the report tool show it
// (before the full stop): an Error's or another standard exception's own
// message, "Out of memory" for a failed allocation, "Unknown error" for
// anything else, and for no failure at all.
std::string ExceptionText(std::exception_ptr failure);

// The message as the default error box shows it: a full stop is appended when
// the message's last character sorts after "." ("Bitmap image is not valid."
// but "Unknown picture file extension (.jpg)").
inline std::string ErrorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

} // namespace tavo
