#include <charconv>
#include <string>

#include "measure/text/number_text.h"

namespace tavo {

std::string IntToStr(std::int32_t value)
{
    // 11 characters hold "-2147483648"; to_chars handles the smallest value
    // without negating it.
    char buffer[12];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

} // namespace tavo
