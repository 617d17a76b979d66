#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "output/line_file.h"

namespace tavo {

// Write, check that the file exists (anything but a folder), announce "File
// creato correttamente." and open it (telling where it is when nothing can);
// or show "C'è stato un errore nella
// creazione del file.". Write failures propagate as Error (see line_file.h).
// path: the file system's bytes; fileName: a name as Qt holds it.
void SaveAndOpen(const std::string& path, const std::vector<std::string>& lines);
void SaveAndOpen(const QString& fileName, const std::vector<std::string>& lines);

// The same for bytes written as they stand (WriteBytesToFile).
void SaveBytesAndOpen(const QString& fileName, std::string_view bytes);

// When the desktop has no program that opens the saved file, a second box
// says where it is: this text, with the file's absolute path.
QString NotOpenedText(const QString& file);

} // namespace tavo
