#include "app/path_bytes.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>

namespace tavo {

namespace {

bool Exists(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// The name of an entry of folder that reads as name, the first in byte order.
std::optional<std::string> FindEntry(const std::string& folder, const QString& name)
{
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (listing == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string candidate = entry->d_name;
        if (QFile::decodeName(QByteArray::fromStdString(candidate)) == name &&
            (!found || candidate < *found)) {
            found = candidate;
        }
    }
    ::closedir(listing);
    return found;
}

} // namespace

std::string PathBytes(const QString& path)
{
    const std::string spelled = QFile::encodeName(path).toStdString();
    if (!path.contains(QChar::ReplacementCharacter) || Exists(spelled)) {
        return spelled;
    }
    // Part by part: only a part that reads with U+FFFD can have lost bytes.
    std::string resolved;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            resolved += '/';
        }
        std::string part = QFile::encodeName(parts[i]).toStdString();
        if (parts[i].contains(QChar::ReplacementCharacter) && !Exists(resolved + part)) {
            if (auto entry = FindEntry(resolved, parts[i])) {
                part = *entry;
            }
        }
        resolved += part;
    }
    return resolved;
}

std::string UrlPathBytes(const QUrl& url)
{
    if (!url.host().isEmpty()) {
        return PathBytes(url.toLocalFile()); // a share's path: as Qt spells it
    }
    const QByteArray escaped = url.path(QUrl::FullyEncoded).toLatin1();
    return QByteArray::fromPercentEncoding(escaped).toStdString();
}

} // namespace tavo
