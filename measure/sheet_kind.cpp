/*
 * Tells what kind of picture a file is from one table, kFormats. KindOfPath goes by the extension,
 * KindOfContent by the first bytes, and FormatOf leads from the kind to its entry, with the reader
 * to use. The table is constant, so the spans and pointers handed out stay valid while the program
 * runs and need no lock.
 */
#include "measure/sheet_kind.h"

#include <algorithm>
#include <array>

#include "measure/formats/bmp/bmp_sheet_reader.h"
#include "measure/formats/jpeg/jpeg_sheet_reader.h"
#include "measure/formats/pdf/pdf_sheet_reader.h"
#include "measure/formats/png/png_sheet_reader.h"
#include "measure/formats/sized/sized_sheet_reader.h"
#include "measure/formats/tiff/tiff_sheet_reader.h"

namespace tavo {

namespace {

using namespace std::string_view_literals;

// Changes A to Z alone, whatever the locale, so the other bytes of a UTF-8 name pass through
// unaltered.
std::string LowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return text;
}

constexpr std::array kBmpExtensions{"bmp"sv};
constexpr std::array kTiffExtensions{"tif"sv, "tiff"sv};
constexpr std::array kPngExtensions{"png"sv};
constexpr std::array kJpegExtensions{"jpg"sv, "jpeg"sv, "jpe"sv};
constexpr std::array kPdfExtensions{"pdf"sv};
constexpr std::array kIconExtensions{"ico"sv};
constexpr std::array kMetafileExtensions{"wmf"sv};
constexpr std::array kEnhancedMetafileExtensions{"emf"sv};

// The sv suffix takes the length from the literal, so the zero bytes inside the TIFF marks count;
// a view made from a plain char pointer would end at the first of them.
constexpr std::array kBmpSignatures{"BM"sv};
// Classic TIFF (42) and BigTIFF (43), in either byte order.
constexpr std::array kTiffSignatures{"II*\0"sv, "MM\0*"sv, "II+\0"sv, "MM\0+"sv};
// At 8 bytes the longest signature here: a longer one needs kContentSignatureBytes raised too.
constexpr std::array kPngSignatures{"\x89PNG\r\n\x1a\n"sv};
constexpr std::array kJpegSignatures{"\xFF\xD8\xFF"sv};
constexpr std::array kPdfSignatures{"%PDF-"sv};

constexpr std::span<const std::string_view> kNone;

// The two flags are measured, then documents. SheetsOfFile lists pages only for entries with the
// second set.
const std::array kFormats{
    SheetFormat{SheetKind::Bitmap, "BMP", kBmpExtensions, kBmpSignatures, true, false, bmp::Reader,
                "Bitmaps"},
    SheetFormat{SheetKind::Tiff, "TIFF", kTiffExtensions, kTiffSignatures, true, true, tiff::Reader},
    SheetFormat{SheetKind::Png, "PNG", kPngExtensions, kPngSignatures, true, false, png::Reader},
    SheetFormat{SheetKind::Jpeg, "JPEG", kJpegExtensions, kJpegSignatures, true, false, jpeg::Reader},
    SheetFormat{SheetKind::Pdf, "PDF", kPdfExtensions, kPdfSignatures, true, true, pdf::Reader},
    // Loaded with their size only: never measured, not told by their content.
    SheetFormat{SheetKind::Icon, "ICO", kIconExtensions, kNone, false, false, IconReader},
    SheetFormat{SheetKind::Metafile, "WMF", kMetafileExtensions, kNone, false, false, MetafileReader},
    SheetFormat{SheetKind::EnhancedMetafile, "EMF", kEnhancedMetafileExtensions, kNone, false,
                false, EnhancedMetafileReader},
};

} // namespace

std::span<const SheetFormat> SheetFormats()
{
    return kFormats;
}

const SheetFormat* FormatOf(SheetKind kind)
{
    for (const SheetFormat& format : kFormats) {
        if (format.kind == kind)
            return &format;
    }
    return nullptr;
}

std::string ExtensionOf(const std::string& path)
{
    // A dot in a folder's name does not count: "scans.v2/sheet" has its last dot at 5 and its name
    // from 9, so it has no extension.
    const std::size_t slash = path.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart)
        return {};
    return path.substr(dot + 1);
}

SheetKind KindOfPath(const std::string& path)
{
    const std::string extension = LowerAscii(ExtensionOf(path));
    for (const SheetFormat& format : kFormats) {
        if (std::find(format.extensions.begin(), format.extensions.end(), extension)
            != format.extensions.end())
            return format.kind;
    }
    return SheetKind::Unknown;
}

SheetKind KindOfContent(std::string_view firstBytes)
{
    for (const SheetFormat& format : kFormats) {
        for (std::string_view signature : format.signatures) {
            // A file shorter than the signature gives a shorter piece, which cannot match.
            if (firstBytes.substr(0, signature.size()) == signature)
                return format.kind;
        }
    }
    return SheetKind::Unknown;
}

} // namespace tavo
