#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

namespace tavo {

// What went wrong, as callers tell failures apart: they compare the kind, never
// the text. The text of each kind is written once, in error_messages.cpp.
enum class ErrorKind : std::uint8_t {
    // Reading and writing files.
    StreamRead,
    StreamWrite,
    CannotOpenFile,   // path
    CannotCreateFile, // path
    // Which picture a file holds.
    UnknownExtension,  // path: the extension as written, without the dot
    HoldsOtherPicture, // holds, named
    // Damage, and pictures that load without a bitmap to measure.
    BitmapNotValid, // reason, when the reader or its library gives one
    IconNotValid,
    MetafileNotValid,
    NotABitmap,
    // Sound pictures too big for us, which is not the same as damaged.
    BitmapTooBig,         // width, height
    TilesTooBig,          // width, height: of the tiles
    DecodingPastItsBytes, // see decode_budget.h
    TooManyDirectories,   // count: the most a TIFF file may have
    TooManyPages,         // count: the most a PDF document may have
    PdfContentsTooLarge,  // count: the most MiB of contents a PDF page may have
    // Forms a reader cannot measure; reason: the form ("in CMYK colours").
    TiffPagesNotMeasurable,
    JpegPicturesNotMeasurable,
    PdfImagesNotMeasurable,
    PdfImageMasksNotMeasurable,
    // PDF documents and pages.
    PdfPasswordProtected,
    PdfPageWithoutImage,
    PdfPageWithSeveralImages,
    PdfPageShowsPart,
    PdfPageImageNotJpeg,
    // The figures.
    InvalidFloatingPointOperation,
    FloatingPointDivisionByZero,
    NotAFloatingPointValue, // path: the text as it was given
    // Margins (sheet_margins.h).
    NoResolutionForMargins,
    MarginsLeaveNothing, // width, height: of the sheet
    // Failures that are not the core's own (see ExceptionText).
    OutOfMemory,
    UnknownError,
};

// What a failure is about, beside its kind; each kind uses the fields its
// comment above names, and any kind may name its page.
struct ErrorDetails {
    std::string path{};   // a file's path, or what the user gave (see the kinds)
    std::string reason{}; // the reader's or its library's own words
    std::string holds{};  // the kind of picture a file holds ("PNG")
    std::string named{};  // the kind its name says ("TIFF")
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t count = 0;
    std::size_t page = 0; // the page of a document it is about; 0 for none
};

// The one failure type of the core: a kind and its details. Its message, what()
// gives it, is exactly what the user is to read in the default error box
// (before the full stop that box may add), built from the catalogue.
class Error : public std::runtime_error {
public:
    explicit Error(ErrorKind kind, ErrorDetails details = {});
    // The kind with the reader's or its library's reason.
    Error(ErrorKind kind, const std::string& reason);

    ErrorKind Kind() const noexcept { return kind_; }
    const ErrorDetails& Details() const noexcept { return details_; }

    // The same failure, about page `number` of a document.
    Error OnPage(std::size_t number) const;

private:
    ErrorKind kind_;
    ErrorDetails details_;
};

// The message of any failure, as the error box and the report tool show it
// (before the full stop): an Error's or another standard exception's own
// message, "Out of memory" for a failed allocation, "Unknown error" for
// anything else, and for no failure at all.
std::string ExceptionText(std::exception_ptr failure);

// The message as the default error box shows it: a full stop is appended when
// the message's last character sorts after "." ("Bitmap image is not valid."
// but "Unknown picture file extension (.jpg)").
inline std::string ErrorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

} // namespace tavo
