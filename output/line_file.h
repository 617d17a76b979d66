#pragma once

#include <QString>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo {

// Writes every line followed by CR LF, bytes unchanged, no BOM.
//
// A regular file, or a name that does not exist yet, is replaced only once the
// new text is written whole and flushed to the disk: a failure at any point
// leaves the old file byte for byte as it was (or no file at all) and takes the
// temporary file away. A symbolic link keeps pointing where it did; the file
// it names is replaced. Anything else (a FIFO, a device, /dev/stdout, which
// names an open descriptor) is written in place and never replaced; what a
// descriptor already holds stays, and the lines follow it.
//
// Throws Error("Cannot create file <path>") when the file cannot be made, and
// Error("Stream write error") when a write, the flush or the replacement
// fails. The path in the message shows its control bytes as "?".
//
// path: the file system's bytes, as given on a command line.
void WriteLinesToFile(const std::string& path, const std::vector<std::string>& lines);

// The same for a name as Qt holds it (turned into the file system's bytes).
void WriteLinesToFile(const QString& fileName, const std::vector<std::string>& lines);

// Writes the bytes as they stand (a picture, an SVG document), replacing the
// file as WriteLinesToFile does and failing as it fails.
void WriteBytesToFile(const std::string& path, std::string_view bytes);
void WriteBytesToFile(const QString& fileName, std::string_view bytes);

// The same save, with the bytes written by write into the descriptor it is
// given (true when every write went well): the lines and the bytes above go
// through here, and a test holds a save part way through this way.
void WriteFileWith(const std::string& path, const std::function<bool(int descriptor)>& write);

// Whether a save to path puts a new file in the place of an entry (a regular
// file, a name not taken yet, or a link to either) rather than writing into
// what path opens (a FIFO, a device, /dev/stdout).
bool SaveReplaces(const std::string& path);

// Takes away the temporary file of the save under way, if any, leaving the
// file it was to replace as it was. Safe to call from a signal handler: a
// process ended by a signal then leaves nothing half written behind. Of saves
// on several threads at once, only the latest one started is known here.
void RemoveUnfinishedSave() noexcept;

} // namespace tavo
