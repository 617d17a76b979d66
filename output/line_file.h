#pragma once

#include <QString>
#include <string>
#include <vector>

namespace tavo {

// Writes every line followed by CR LF, bytes unchanged, no BOM, replacing the
// file only once everything is written. Throws Error("Cannot create file <path>")
// or Error("Stream write error"); a failed write leaves an old file untouched.
void WriteLinesToFile(const QString& fileName, const std::vector<std::string>& lines);

} // namespace tavo
