#pragma once

#include <string>

namespace tavo {

// Which reader a sheet's file goes to, by the extension of its name (any case).
enum class SheetKind { Bitmap, Tiff, Png, Icon, Metafile, EnhancedMetafile, Unknown };

// The part of the file name after its last dot, as written; empty without a dot.
std::string ExtensionOf(const std::string& path);

SheetKind KindOfPath(const std::string& path);

} // namespace tavo
