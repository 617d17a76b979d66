#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "measure/sheet_ref.h"
#include "measure/text/extended.h"

namespace tavo {

// The figures of one sheet.
struct SheetFigures {
    std::int32_t BlackPixels = 0;
    std::int32_t TotalPixels = 0;
    Extended Ratio = 0;
    Extended Density = 0;       // VoK
    Extended MilliDensity = 0;  // mVoK
};

class ByteSource;
struct LoadedPicture; // what a successful load keeps (reader state, the bytes)

// The sheet picture: one loaded picture at a time. A successful load replaces
// it, a failed load leaves it as it was. Empty (0 x 0) until the first load.
class SheetPicture {
public:
    std::int32_t Width() const;
    std::int32_t Height() const;

private:
    friend void LoadSheet(SheetPicture& picture, const SheetRef& sheet);
    friend void LoadSheet(SheetPicture& picture, std::unique_ptr<const ByteSource> source,
                          const std::string& name);
    friend std::int32_t CountWrittenPixels(const SheetPicture& picture,
                                           const std::function<void()>& afterEachColumn);
    friend struct SheetPictureAccess; // the reader's own files (the row visitor)
    std::shared_ptr<const LoadedPicture> loaded_;
};

// Loads the sheet (its path in the file system's bytes, and the page of a
// TIFF or PDF document) into the picture. The extension (any case) picks the
// reader (see SheetFormats): bmp, tif, tiff, png, jpg, jpeg, jpe and pdf are
// measured (ico, wmf and emf load with their size only). A PDF page that
// cannot be measured fails here with its refusal. Throws Error carrying one of the core's messages
// (error_messages.h).
void LoadSheet(SheetPicture& picture, const SheetRef& sheet);
// The file's first (or only) sheet.
void LoadSheet(SheetPicture& picture, const std::string& path);

// Loads the picture whose bytes source holds, read as the file called name
// would be: its extension picks the reader (name is never opened). The
// picture keeps the source for the count and the viewer. Throws Error as
// loading a file does.
void LoadSheet(SheetPicture& picture, std::unique_ptr<const ByteSource> source,
               const std::string& name);

// Likewise, for bytes held in memory.
void LoadSheetFromMemory(SheetPicture& picture, std::string bytes, const std::string& name);

// Counts the pure-black pixels of the loaded sheet. afterEachColumn runs once
// per pixel column, spread over the pass, paced by the file's bytes rather than
// the size its header claims: plain rows get exactly Width() steps; run-length
// codes get no more steps than bytes of codes, a TIFF or PDF page, a PNG or a
// JPEG no more than bits of its file (all Width() of them unless the file is
// smaller than an eighth of that); and one step at least comes every 256 KiB
// of pixel data (of the decoded kinds, every 256 Ki pixels), however few
// columns remain.
// A sheet with columns always gets a step at the end of its pass, one without
// rows only that one. A step may throw to stop the count.
std::int32_t CountWrittenPixels(const SheetPicture& picture,
                                const std::function<void()>& afterEachColumn);

// The figures from the count and the size. Throws
// Error("Invalid floating point operation") for a sheet without pixels.
SheetFigures FormSheetFigures(std::int32_t blackPixels, std::int32_t width, std::int32_t height);

} // namespace tavo
