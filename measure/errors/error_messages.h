#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "measure/errors/error.h"

// The catalogue of the core's failures: every kind's text is written once, in
// error_messages.cpp, and built from the failure's details, as the user reads
// it (before the full stop the default error box may add). A reader that finds
// damage says which kind of picture is damaged, and a picture too big for us
// is told apart from a damaged one.
//
// `throw Error(messages::kBitmapNotValid)` fails with a kind;
// `throw Error(messages::kBitmapNotValid, reason)` with the reader's reason;
// the functions below make the failures that carry more.
namespace tavo::messages {

// The text of a failure of this kind with these details. A failure about a
// page of a document names it: "... (page 2)", or inside the text's own closing
// bracket, "... (palette page without colour map, page 2)".
std::string ErrorText(ErrorKind kind, const ErrorDetails& details = {});

// Loading and reading a sheet.
inline constexpr ErrorKind kStreamReadError = ErrorKind::StreamRead;
inline constexpr ErrorKind kBitmapNotValid = ErrorKind::BitmapNotValid;
inline constexpr ErrorKind kIconNotValid = ErrorKind::IconNotValid;
inline constexpr ErrorKind kMetafileNotValid = ErrorKind::MetafileNotValid;
inline constexpr ErrorKind kNotABitmap = ErrorKind::NotABitmap;

// The figures.
inline constexpr ErrorKind kInvalidFloatingPointOperation =
    ErrorKind::InvalidFloatingPointOperation;
inline constexpr ErrorKind kFloatingPointDivisionByZero = ErrorKind::FloatingPointDivisionByZero;

// Margins (sheet_margins.h).
inline constexpr ErrorKind kNoResolutionForMargins = ErrorKind::NoResolutionForMargins;
inline Error MarginsLeaveNothing(std::int64_t width, std::int64_t height)
{
    return Error(ErrorKind::MarginsLeaveNothing, ErrorDetails{.width = width, .height = height});
}

// Writing a report or a page.
inline constexpr ErrorKind kStreamWriteError = ErrorKind::StreamWrite;

// Failures that are not the core's own (see ExceptionText).
inline constexpr ErrorKind kOutOfMemory = ErrorKind::OutOfMemory;
inline constexpr ErrorKind kUnknownError = ErrorKind::UnknownError;

// The path is shown with its control bytes as "?".
inline Error CannotOpenFile(const std::string& path)
{
    return Error(ErrorKind::CannotOpenFile, ErrorDetails{.path = path});
}

// Likewise.
inline Error CannotCreateFile(const std::string& path)
{
    return Error(ErrorKind::CannotCreateFile, ErrorDetails{.path = path});
}

// extension: as written in the path, without the dot; shown as the path is.
inline Error UnknownExtension(const std::string& extension)
{
    return Error(ErrorKind::UnknownExtension, ErrorDetails{.path = extension});
}

// A file whose first bytes are those of another kind of picture than its
// name's extension says: "the file holds a PNG picture, not a TIFF". The kinds
// are named as a user knows them: BMP, TIFF, PNG, JPEG, PDF.
inline Error HoldsOtherPicture(std::string_view holds, std::string_view named)
{
    return Error(ErrorKind::HoldsOtherPicture,
                 ErrorDetails{.holds = std::string(holds), .named = std::string(named)});
}

// A sound bitmap whose pixel total does not fit the 32-bit count: too big for
// us, which is not the same as damaged.
inline Error BitmapTooBig(std::int64_t width, std::int64_t height)
{
    return Error(ErrorKind::BitmapTooBig, ErrorDetails{.width = width, .height = height});
}

// A picture whose tiles alone are too big for the memory a page may take.
inline Error TileTooBig(std::int64_t width, std::int64_t height)
{
    return Error(ErrorKind::TilesTooBig, ErrorDetails{.width = width, .height = height});
}

// A picture whose decoding would take far more work than its bytes pay for
// (see decode_budget.h).
inline constexpr ErrorKind kDecodingPastItsBytes = ErrorKind::DecodingPastItsBytes;

// A text that does not read as a number, shown as it was given.
inline Error NotAFloatingPointValue(std::string_view text)
{
    return Error(ErrorKind::NotAFloatingPointValue, ErrorDetails{.path = std::string(text)});
}

// A damaged document or file of pages: the page it names is not there.
Error MissingPage(std::int64_t number);

// A TIFF file whose strips lie in more than `most` places, or whose pages
// `a` and `b` share their data.
Error StripsScattered(std::int64_t most);
Error PagesShareData(std::int64_t a, std::int64_t b);

// Files and documents of more pages, or pages of more contents, than we take.
inline Error TooManyDirectories(std::int64_t most)
{
    return Error(ErrorKind::TooManyDirectories, ErrorDetails{.count = most});
}
inline Error TooManyPages(std::int64_t most)
{
    return Error(ErrorKind::TooManyPages, ErrorDetails{.count = most});
}
inline Error PdfContentsTooLarge(std::int64_t mebibytes)
{
    return Error(ErrorKind::PdfContentsTooLarge, ErrorDetails{.count = mebibytes});
}

// Forms a reader cannot measure, each with the form as its reason: "TIFF pages
// in CMYK colours cannot be measured".
inline constexpr ErrorKind kTiffPagesNotMeasurable = ErrorKind::TiffPagesNotMeasurable;
inline constexpr ErrorKind kJpegPicturesNotMeasurable = ErrorKind::JpegPicturesNotMeasurable;
inline constexpr ErrorKind kPdfImagesNotMeasurable = ErrorKind::PdfImagesNotMeasurable;
inline constexpr ErrorKind kPdfImageMasksNotMeasurable = ErrorKind::PdfImageMasksNotMeasurable;

// PDF documents and pages.
inline constexpr ErrorKind kPdfPasswordProtected = ErrorKind::PdfPasswordProtected;
inline constexpr ErrorKind kPdfPageWithoutImage = ErrorKind::PdfPageWithoutImage;
inline constexpr ErrorKind kPdfPageWithSeveralImages = ErrorKind::PdfPageWithSeveralImages;
inline constexpr ErrorKind kPdfPageShowsPart = ErrorKind::PdfPageShowsPart;
inline constexpr ErrorKind kPdfPageImageNotJpeg = ErrorKind::PdfPageImageNotJpeg;

} // namespace tavo::messages
