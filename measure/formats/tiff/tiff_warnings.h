#pragma once

#include <string>

#include <tiffio.h>

namespace tavo::tiff {

// Whether a warning of libtiff's (its format, and the line it made) leaves the
// page as its writer meant it: a tag libtiff does not know, tags out of
// order, text without its closing zero, a tile size the standard frowns on,
// old-style LZW codes, strip lengths left out, a tag that plays no part in the
// pixels set aside.
// Every other warning means damage to the file's data or structure, or a
// guess in its place (a tag that was cut short, a size libtiff worked out
// because the stored one is wrong, a colour space it assumed): the page fails.
bool IsHarmlessWarning(TIFF* tiff, const char* format, const std::string& line);

} // namespace tavo::tiff
