#include "save_and_open.h"

#include <QFileInfo>

#include "corvello.h"
#include "line_file.h"

namespace tavo {

void SaveAndOpen(const QString& fileName, const std::vector<std::string>& lines)
{
    WriteLinesToFile(fileName, lines);
    if (QFileInfo(fileName).isFile()) {
        // The box is modal: the file opens only once the user has closed it.
        ShowInformation(QStringLiteral("File creato correttamente."));
        OpenDocument(fileName);
    } else {
        ShowError(QStringLiteral("C'è stato un errore nella creazione del file."));
    }
}

} // namespace tavo
