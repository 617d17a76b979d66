#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "measure/text/printable_path.h"

// The messages the core fails with that several places write or callers
// compare, as the user reads them (before the full stop the default error box
// may add). A reader that finds damage says which kind of picture is damaged,
// and a picture too big for us is told apart from a damaged one. A message
// only one reader gives (a PDF or JPEG form it cannot measure, a TIFF limit)
// is written beside that reader.
namespace tavo::messages {

// Loading and reading a sheet.
inline constexpr char kStreamReadError[] = "Stream read error";
inline constexpr char kBitmapNotValid[] = "Bitmap image is not valid";
inline constexpr char kIconNotValid[] = "Icon image is not valid";
inline constexpr char kMetafileNotValid[] = "Metafile is not valid";
inline constexpr char kNotABitmap[] = "Can only modify an image if it contains a bitmap";

// The figures.
inline constexpr char kInvalidFloatingPointOperation[] = "Invalid floating point operation";
inline constexpr char kFloatingPointDivisionByZero[] = "Floating point division by zero";

// Margins (sheet_margins.h).
inline constexpr char kNoResolutionForMargins[] =
    "The sheet records no resolution: margins in millimetres cannot be placed on it";
inline std::string MarginsLeaveNothing(std::int64_t width, std::int64_t height)
{
    return "The margins leave no pixel of the sheet of " + std::to_string(width) + " x "
        + std::to_string(height) + " px";
}

// Writing a report or a page.
inline constexpr char kStreamWriteError[] = "Stream write error";

// Failures that are not the core's own (see ExceptionText).
inline constexpr char kOutOfMemory[] = "Out of memory";
inline constexpr char kUnknownError[] = "Unknown error";

// The path is shown with its control bytes as "?".
inline std::string CannotOpenFile(const std::string& path)
{
    return "Cannot open file " + PrintablePath(path);
}

// Likewise.
inline std::string CannotCreateFile(const std::string& path)
{
    return "Cannot create file " + PrintablePath(path);
}

// extension: as written in the path, without the dot; shown as the path is.
inline std::string UnknownExtension(const std::string& extension)
{
    return "Unknown picture file extension (." + PrintablePath(extension) + ")";
}

// A file whose first bytes are those of another kind of picture than its
// name's extension says: "the file holds a PNG picture, not a TIFF". The kinds
// are named as a user knows them: BMP, TIFF, PNG, JPEG, PDF.
inline std::string HoldsOtherPicture(std::string_view holds, std::string_view named)
{
    return "the file holds a " + std::string(holds) + " picture, not a " + std::string(named);
}

// A sound bitmap whose pixel total does not fit the 32-bit count: too big for
// us, which is not the same as damaged.
inline std::string BitmapTooBig(std::int64_t width, std::int64_t height)
{
    return "Bitmap image is too big to measure (" + std::to_string(width) + " x "
        + std::to_string(height) + " pixels)";
}

// The message with the page of a document it is about: "... (page 2)", or
// inside the message's own closing bracket, "... (palette page without colour
// map, page 2)".
inline std::string OnPage(const std::string& message, std::size_t number)
{
    const std::string page = "page " + std::to_string(number);
    if (!message.empty() && message.back() == ')')
        return message.substr(0, message.size() - 1) + ", " + page + ")";
    return message + " (" + page + ")";
}

// A picture whose tiles alone are too big for the memory a page may take.
inline std::string TileTooBig(std::int64_t width, std::int64_t height)
{
    return "Bitmap image is too big to measure (tiles of " + std::to_string(width) + " x "
        + std::to_string(height) + " pixels)";
}

// A picture whose decoding would take far more work than its bytes pay for
// (see decode_budget.h).
inline constexpr char kDecodingPastItsBytes[] =
    "Bitmap image is too big to measure (far more pixels than its bytes can hold)";

// A text that does not read as a number, shown as it was given.
inline std::string NotAFloatingPointValue(std::string_view text)
{
    return "'" + std::string(text) + "' is not a valid floating point value";
}

} // namespace tavo::messages
