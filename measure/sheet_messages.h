#pragma once

#include <cstdint>
#include <string>

#include "printable_path.h"

// Every message the sheet measurement can fail with, in one place. The first
// six are the texts users of the program know from the failure table of a
// sheet; the rest are our own, for damage the table does not name.
namespace tavo::messages {

inline constexpr char kStreamReadError[] = "Stream read error";
inline constexpr char kBitmapNotValid[] = "Bitmap image is not valid";
inline constexpr char kNotABitmap[] = "Can only modify an image if it contains a bitmap";
inline constexpr char kInvalidFloatingPointOperation[] = "Invalid floating point operation";
inline constexpr char kFloatingPointDivisionByZero[] = "Floating point division by zero";
inline constexpr char kIconNotValid[] = "Icon image is not valid";
inline constexpr char kMetafileNotValid[] = "Metafile is not valid";

// The path is shown with its control bytes as "?".
inline std::string CannotOpenFile(const std::string& path)
{
    return "Cannot open file " + PrintablePath(path);
}

// extension: as written in the path, without the dot; shown as the path is.
inline std::string UnknownExtension(const std::string& extension)
{
    return "Unknown picture file extension (." + PrintablePath(extension) + ")";
}

// A sound bitmap whose pixel total does not fit the 32-bit count: too big for
// us, which is not the same as damaged.
inline std::string BitmapTooBig(std::int64_t width, std::int64_t height)
{
    return "Bitmap image is too big to measure (" + std::to_string(width) + " x "
        + std::to_string(height) + " pixels)";
}

} // namespace tavo::messages
