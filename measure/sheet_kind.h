#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tavo {

class SheetReader; // formats/sheet_reader.h

// Which reader a sheet's file goes to, by the extension of its name (any case).
enum class SheetKind { Bitmap, Tiff, Png, Jpeg, Pdf, Icon, Metafile, EnhancedMetafile, Unknown };

// What the program knows of each kind of file it loads, in one table: the
// extensions that choose it, the first bytes that show it, its name in
// messages, whether its pixels are measured, and its reader: a format is
// its folder under formats/ and its line in this table.
struct SheetFormat {
    SheetKind kind;
    // As a user knows it: "BMP", "TIFF", "PNG", "JPEG", "PDF".
    std::string_view name;
    // Lower case, without the dot; matched without regard to case.
    std::span<const std::string_view> extensions;
    // The first bytes of a file of this kind (any one of them); none for a
    // kind that is not told by its content.
    std::span<const std::string_view> signatures;
    bool measured;  // its pixels are counted (a sheet the window lists)
    bool documents; // a file may hold several pages, a sheet each
    const SheetReader& (*reader)(); // its reader (in its folder under formats/)
    // Its name in the file dialog's list of filters, when not `name`.
    std::string_view filterName = {};
};

// Every kind, measured ones first, in the order a file dialog offers them.
std::span<const SheetFormat> SheetFormats();
// The kind's entry; nullptr for Unknown.
const SheetFormat* FormatOf(SheetKind kind);

// The part of the file name after its last dot, as written; empty without a dot.
std::string ExtensionOf(const std::string& path);

SheetKind KindOfPath(const std::string& path);

// Which of the measured kinds a file holds, by its first bytes (a BMP's "BM",
// a TIFF's byte-order mark and 42 or 43, a PNG's signature, a JPEG's start of
// image FF D8 FF, a PDF's "%PDF-"); Unknown for anything else, and for fewer
// bytes than a signature needs.
SheetKind KindOfContent(std::string_view firstBytes);

// The most first bytes KindOfContent looks at.
inline constexpr std::size_t kContentSignatureBytes = 8;

} // namespace tavo
