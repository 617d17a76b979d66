#include "sheet_kind.h"

#include <algorithm>

namespace tavo {

namespace {

std::string LowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

} // namespace

std::string ExtensionOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        return {};
    return path.substr(dot + 1);
}

SheetKind KindOfPath(const std::string& path)
{
    const std::string kind = LowerAscii(ExtensionOf(path));
    if (kind == "bmp")
        return SheetKind::Bitmap;
    if (kind == "tif" || kind == "tiff")
        return SheetKind::Tiff;
    if (kind == "png")
        return SheetKind::Png;
    if (kind == "ico")
        return SheetKind::Icon;
    if (kind == "wmf")
        return SheetKind::Metafile;
    if (kind == "emf")
        return SheetKind::EnhancedMetafile;
    return SheetKind::Unknown;
}

SheetKind KindOfContent(std::string_view firstBytes)
{
    using namespace std::string_view_literals;
    const auto startsWith = [firstBytes](std::string_view signature) {
        return firstBytes.substr(0, signature.size()) == signature;
    };
    if (startsWith("\x89PNG\r\n\x1a\n"sv))
        return SheetKind::Png;
    // Classic TIFF (42) and BigTIFF (43), in either byte order.
    for (std::string_view signature : {"II*\0"sv, "MM\0*"sv, "II+\0"sv, "MM\0+"sv}) {
        if (startsWith(signature))
            return SheetKind::Tiff;
    }
    if (startsWith("BM"sv))
        return SheetKind::Bitmap;
    return SheetKind::Unknown;
}

} // namespace tavo
