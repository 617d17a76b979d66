/*
 * Turns a failure's kind and details into the sentence the user reads. ErrorText takes the kind's
 * sentence from Text and then works the page number into it, so the sentences themselves need not
 * know about pages. The functions at the end build failures that share the kind BitmapNotValid and
 * differ only in their reason.
 */
#include "measure/errors/error_messages.h"

#include "measure/text/printable_path.h"

namespace tavo::messages {

namespace {

std::string Size(const ErrorDetails& d)
{
    return std::to_string(d.width) + " x " + std::to_string(d.height);
}

// "Bitmap image is not valid" alone, or with its reason in brackets.
std::string NotValid(const std::string& reason)
{
    std::string text = "Bitmap image is not valid";
    if (!reason.empty())
        text += " (" + reason + ")";
    return text;
}

// The text before any page is named.
std::string Text(ErrorKind kind, const ErrorDetails& d)
{
    // Each kind but UnknownError returns from its own case. There is no default, so a compiler can
    // warn when a new kind is added without a text.
    switch (kind) {
    case ErrorKind::StreamRead:
        return "Stream read error";
    case ErrorKind::StreamWrite:
        return "Stream write error";
    case ErrorKind::CannotOpenFile:
        return "Cannot open file " + PrintablePath(d.path);
    case ErrorKind::CannotCreateFile:
        return "Cannot create file " + PrintablePath(d.path);
    case ErrorKind::UnknownExtension:
        // For this kind path holds just the extension, and the dot is added here: "jpg" gives
        // "(.jpg)".
        return "Unknown picture file extension (." + PrintablePath(d.path) + ")";
    case ErrorKind::HoldsOtherPicture:
        return "the file holds a " + d.holds + " picture, not a " + d.named;
    case ErrorKind::BitmapNotValid:
        return NotValid(d.reason);
    case ErrorKind::IconNotValid:
        return "Icon image is not valid";
    case ErrorKind::MetafileNotValid:
        return "Metafile is not valid";
    case ErrorKind::NotABitmap:
        return "Can only modify an image if it contains a bitmap";
    case ErrorKind::BitmapTooBig:
        return "Bitmap image is too big to measure (" + Size(d) + " pixels)";
    case ErrorKind::TilesTooBig:
        return "Bitmap image is too big to measure (tiles of " + Size(d) + " pixels)";
    case ErrorKind::DecodingPastItsBytes:
        return "Bitmap image is too big to measure (far more pixels than its bytes can hold)";
    case ErrorKind::TooManyDirectories:
        return "TIFF file has more than " + std::to_string(d.count) + " image directories";
    case ErrorKind::TooManyPages:
        return "PDF document has more than " + std::to_string(d.count) + " pages";
    case ErrorKind::PdfContentsTooLarge:
        // The count is already in MiB and is printed unconverted: 64 reads "more than 64 MiB".
        return "PDF pages of more than " + std::to_string(d.count)
            + " MiB of contents cannot be measured";
    case ErrorKind::TiffPagesNotMeasurable:
        // The reason stands in mid-sentence here and in the next three kinds, so it has to be a
        // phrase that reads on from the noun, such as "in CMYK colours".
        return "TIFF pages " + d.reason + " cannot be measured";
    case ErrorKind::JpegPicturesNotMeasurable:
        return "JPEG pictures " + d.reason + " cannot be measured";
    case ErrorKind::PdfImagesNotMeasurable:
        return "PDF images " + d.reason + " cannot be measured";
    case ErrorKind::PdfImageMasksNotMeasurable:
        return "PDF image masks " + d.reason + " cannot be measured";
    case ErrorKind::PdfPasswordProtected:
        return "PDF document is protected by a password";
    case ErrorKind::PdfPageWithoutImage:
        return "PDF page holds no scanned image";
    case ErrorKind::PdfPageWithSeveralImages:
        return "PDF page holds more than one image";
    case ErrorKind::PdfPageShowsPart:
        return "PDF page shows only part of its image";
    case ErrorKind::PdfPageImageNotJpeg:
        return "PDF page's image is not in JPEG compression";
    case ErrorKind::InvalidFloatingPointOperation:
        return "Invalid floating point operation";
    case ErrorKind::FloatingPointDivisionByZero:
        return "Floating point division by zero";
    case ErrorKind::NotAFloatingPointValue:
        // Here path holds the rejected text, quoted without going through PrintablePath.
        return "'" + d.path + "' is not a valid floating point value";
    case ErrorKind::NoResolutionForMargins:
        return "The sheet records no resolution: margins in millimetres cannot be placed on it";
    case ErrorKind::MarginsLeaveNothing:
        return "The margins leave no pixel of the sheet of " + Size(d) + " px";
    case ErrorKind::OutOfMemory:
        return "Out of memory";
    case ErrorKind::UnknownError:
        // Leaves the switch for the shared ending, which also answers for a value outside the
        // enumeration.
        break;
    }
    return "Unknown error";
}

} // namespace

std::string ErrorText(ErrorKind kind, const ErrorDetails& details)
{
    std::string text = Text(kind, details);
    // Pages are counted from 1, which leaves 0 free to mean that no page is named.
    if (details.page == 0)
        return text;
    const std::string page = "page " + std::to_string(details.page);
    // A text that ends in a bracket takes the page inside it, so two brackets never follow each
    // other: "(300 x 200 pixels)" becomes "(300 x 200 pixels, page 2)". Other texts get a bracket
    // of their own, as in "Stream read error (page 2)".
    if (!text.empty() && text.back() == ')') {
        // size() - 1 is the place of the closing bracket, so the page goes in just before it.
        text.insert(text.size() - 1, ", " + page);
        return text;
    }
    return text + " (" + page + ")";
}

// The number goes into the reason and details.page stays 0, so MissingPage(7) reads "Bitmap image
// is not valid (no page 7)". OnPage can still add the page on which the failure was met.
Error MissingPage(std::int64_t number)
{
    return Error(ErrorKind::BitmapNotValid, "no page " + std::to_string(number));
}

// The limit comes from the caller and is only reported here. Code that compares kinds sees
// ordinary damage, as only the reason tells this failure from the others.
Error StripsScattered(std::int64_t most)
{
    return Error(ErrorKind::BitmapNotValid,
                 "strips scattered over more than " + std::to_string(most) + " places");
}

// Both numbers go into the reason, since details.page has room for one page only.
Error PagesShareData(std::int64_t a, std::int64_t b)
{
    return Error(ErrorKind::BitmapNotValid,
                 "pages " + std::to_string(a) + " and " + std::to_string(b) + " share their data");
}

} // namespace tavo::messages
