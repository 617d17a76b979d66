#include "output/save_and_open.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "output/corvello.h"
#include "output/line_file.h"

namespace tavo {

QString NotOpenedText(const QString& file)
{
    return QStringLiteral("Nessun programma ha potuto aprire il file, che si trova qui:\n") + file;
}

namespace {

// Check that the written file is there, announce it and open it.
void AnnounceAndOpen(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
        // The box is modal: the file opens only once the user has closed it.
        ShowInformation(QStringLiteral("File creato correttamente."));
        const QString file = QFile::decodeName(path.c_str());
        if (!OpenDocument(file)) {
            // No program of the desktop opens it: the user is told where it is.
            ShowInformation(NotOpenedText(QFileInfo(file).absoluteFilePath()));
        }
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
