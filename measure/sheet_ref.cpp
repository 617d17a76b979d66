/*
 * Lists the sheets in files, one for each page where the format holds several, and names a sheet
 * for display. SheetsOfFiles joins the lists of SheetsOfFile in the order of the paths, and a path
 * given twice is listed twice.
 */
#include "measure/sheet_ref.h"

#include "measure/formats/sheet_reader.h"
#include "measure/io/byte_source.h"
#include "measure/sheet_kind.h"

namespace tavo {

std::string SheetText(const SheetRef& sheet)
{
    // Page 2 of 3 of "a.tif" reads "a.tif [pagina 2/3]".
    if (sheet.pages <= 1)
        return sheet.path;
    return sheet.path + " [pagina " + std::to_string(sheet.page) + "/"
        + std::to_string(sheet.pages) + "]";
}

std::vector<SheetRef> SheetsOfFile(const std::string& path)
{
    const SheetKind kind = KindOfPath(path);
    const SheetFormat* format = FormatOf(kind);
    if (format == nullptr || !format->documents)
        return {SheetRef{path}};
    std::int32_t pages = 1;
    // Counting pages opens the file, so it can fail; the path then still yields one sheet, and
    // SheetsOfFiles goes on to the next.
    try {
        const auto opened = FileSource::Open(path);
        pages = static_cast<std::int32_t>(format->reader().Pages(*opened));
    } catch (...) {
        return {SheetRef{path}}; // its load tells what is wrong
    }
    std::vector<SheetRef> sheets;
    sheets.reserve(static_cast<std::size_t>(pages));
    for (std::int32_t page = 1; page <= pages; ++page)
        sheets.push_back(SheetRef{path, page, pages});
    return sheets;
}

std::vector<SheetRef> SheetsOfFiles(const std::vector<std::string>& paths)
{
    std::vector<SheetRef> sheets;
    for (const std::string& path : paths) {
        const std::vector<SheetRef> pages = SheetsOfFile(path);
        sheets.insert(sheets.end(), pages.begin(), pages.end());
    }
    return sheets;
}

} // namespace tavo
