#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavo {

// One sheet of a run: a file, and which of its pages. Every BMP, PNG and JPEG
// file, and every TIFF or PDF of one page, is one sheet (page 1 of 1); a
// multi-page TIFF or PDF is a sheet per page.
struct SheetRef {
    std::string path;       // the file system's bytes
    std::int32_t page = 1;  // 1 .. pages
    std::int32_t pages = 1;

    bool operator==(const SheetRef&) const = default;
};

// How a row shows the sheet: the path, then " [pagina k/n]" for a page of a
// document of several pages. Bytes as stored (callers make them printable).
std::string SheetText(const SheetRef& sheet);

// The sheets a file holds, one per page, in order. Reads only what tells the
// pages apart (a TIFF's image directories) and never fails: a file that
// cannot be read, or is not a TIFF, is one sheet, whose load then tells why.
std::vector<SheetRef> SheetsOfFile(const std::string& path);
// The sheets of every file, file after file.
std::vector<SheetRef> SheetsOfFiles(const std::vector<std::string>& paths);

} // namespace tavo
