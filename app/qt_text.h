#pragma once

#include <QString>
#include <string>

namespace tavo {

// The core's texts are UTF-8 bytes; the widgets show QStrings.
inline QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

inline std::string ToUtf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

} // namespace tavo
