#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavo {

// Which reader a sheet's file goes to, by the extension of its name (any case).
enum class SheetKind { Bitmap, Tiff, Png, Icon, Metafile, EnhancedMetafile, Unknown };

// The part of the file name after its last dot, as written; empty without a dot.
std::string ExtensionOf(const std::string& path);

SheetKind KindOfPath(const std::string& path);

// Which of the readers' pictures a file holds, by its first bytes (a BMP's
// "BM", a TIFF's byte-order mark and 42 or 43, a PNG's signature); Unknown for
// anything else, and for fewer bytes than a signature needs.
SheetKind KindOfContent(std::string_view firstBytes);

// The most first bytes KindOfContent looks at.
inline constexpr std::size_t kContentSignatureBytes = 8;

} // namespace tavo
