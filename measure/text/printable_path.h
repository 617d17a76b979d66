#pragma once

#include <string>
#include <string_view>

namespace tavo {

// A path as report lines and messages show it: each control byte (below 0x20,
// and 0x7F) becomes "?", so that a name holding a line break cannot start a
// line of its own in a report. Other bytes stay as the file system has them.
// The file itself is always opened by its real name.
inline std::string PrintablePath(std::string_view path)
{
    std::string shown(path);
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = '?';
    }
    return shown;
}

} // namespace tavo
