#include "save_and_open.h"

#include <QFile>

#include <sys/stat.h>

#include "corvello.h"
#include "line_file.h"

namespace tavo {

namespace {

// Check that the written file is there, announce it and open it.
void AnnounceAndOpen(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
        // The box is modal: the file opens only once the user has closed it.
        ShowInformation(QStringLiteral("File creato correttamente."));
        OpenDocument(QFile::decodeName(path.c_str()));
    } else {
        ShowError(QStringLiteral("C'è stato un errore nella creazione del file."));
    }
}

} // namespace

void SaveAndOpen(const std::string& path, const std::vector<std::string>& lines)
{
    WriteLinesToFile(path, lines);
    AnnounceAndOpen(path);
}

void SaveAndOpen(const QString& fileName, const std::vector<std::string>& lines)
{
    SaveAndOpen(QFile::encodeName(fileName).toStdString(), lines);
}

void SaveBytesAndOpen(const QString& fileName, std::string_view bytes)
{
    const std::string path = QFile::encodeName(fileName).toStdString();
    WriteBytesToFile(path, bytes);
    AnnounceAndOpen(path);
}

} // namespace tavo
