#include "line_file.h"

#include <QFileInfo>
#include <QSaveFile>

#include "error.h"

namespace tavo {

namespace {

[[noreturn]] void ThrowCannotCreate(const QString& fileName)
{
    throw Error("Cannot create file " + fileName.toStdString());
}

[[noreturn]] void ThrowWriteError()
{
    throw Error("Stream write error");
}

// Read-only by the system's answer or by the permission bits alone: a process
// that may override permissions (root) still leaves a file or folder alone
// that nobody is allowed to write, as the user who made it read-only expects.
bool IsReadOnly(const QFileInfo& info)
{
    constexpr QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !info.isWritable() || !(info.permissions() & anyWrite);
}

} // namespace

void WriteLinesToFile(const QString& fileName, const std::vector<std::string>& lines)
{
    const QFileInfo target(fileName);
    if (target.exists() && (!target.isFile() || IsReadOnly(target)))
        ThrowCannotCreate(fileName);
    const QFileInfo folder(target.absolutePath());
    if (folder.isDir() && IsReadOnly(folder))
        ThrowCannotCreate(fileName);

    // The new text goes to a temporary file in the same folder, which replaces
    // the old file only once every byte is written and flushed. A failure part
    // way leaves the old file as it was and takes the temporary file away.
    QSaveFile file(fileName);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        ThrowCannotCreate(fileName);

    for (const std::string& line : lines) {
        const auto size = static_cast<qint64>(line.size());
        if (file.write(line.data(), size) != size || file.write("\r\n", 2) != 2) {
            file.cancelWriting();
            ThrowWriteError();
        }
    }
    if (!file.commit())
        ThrowWriteError();
}

} // namespace tavo
