#pragma once

#include <QString>
#include <string>
#include <vector>

#include "line_file.h"

namespace tavo {

// Write, check that the file exists, announce "File creato correttamente." and
// open it; or show "C'è stato un errore nella creazione del file.".
// Write failures propagate as Error.
void SaveAndOpen(const QString& fileName, const std::vector<std::string>& lines);

} // namespace tavo
