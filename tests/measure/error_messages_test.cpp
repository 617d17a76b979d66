// The catalogue: each kind of failure with its details gives exactly the text
// the user has always read, and a failure about a page names it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"

namespace {

using tavo::Error;
using tavo::ErrorKind;
namespace messages = tavo::messages;

// Pairs an error with the exact text it must show. The error is held whole, so a test can also
// read its kind and details, not just its message.
struct Case {
    Error error;
    std::string text;
};

// One row for every kind at least; the kinds that carry a reason or a size
// also as they are most often met.
std::vector<Case> Catalogue()
{
    // A tab in a file name is shown as a question mark. An empty reason gives the same text as no
    // reason, with no empty brackets. Some kinds put the reason in brackets at the end, others
    // inside the sentence: "in CMYK colours" lands between "TIFF pages" and "cannot be measured".
    return {
        {Error(messages::kStreamReadError), "Stream read error"},
        {Error(messages::kStreamWriteError), "Stream write error"},
        {messages::CannotOpenFile("/tmp/a\tb.bmp"), "Cannot open file /tmp/a?b.bmp"},
        {messages::CannotCreateFile("out.html"), "Cannot create file out.html"},
        {messages::UnknownExtension("jpx"), "Unknown picture file extension (.jpx)"},
        {messages::HoldsOtherPicture("PNG", "TIFF"), "the file holds a PNG picture, not a TIFF"},
        {Error(messages::kBitmapNotValid), "Bitmap image is not valid"},
        {Error(messages::kBitmapNotValid, ""), "Bitmap image is not valid"},
        {Error(messages::kBitmapNotValid, "page without a size"),
         "Bitmap image is not valid (page without a size)"},
        {messages::MissingPage(4), "Bitmap image is not valid (no page 4)"},
        {messages::StripsScattered(524288),
         "Bitmap image is not valid (strips scattered over more than 524288 places)"},
        {messages::PagesShareData(1, 3),
         "Bitmap image is not valid (pages 1 and 3 share their data)"},
        {Error(messages::kIconNotValid), "Icon image is not valid"},
        {Error(messages::kMetafileNotValid), "Metafile is not valid"},
        {Error(messages::kNotABitmap), "Can only modify an image if it contains a bitmap"},
        {messages::BitmapTooBig(70000, 70000),
         "Bitmap image is too big to measure (70000 x 70000 pixels)"},
        {messages::TileTooBig(65536, 65536),
         "Bitmap image is too big to measure (tiles of 65536 x 65536 pixels)"},
        {Error(messages::kDecodingPastItsBytes),
         "Bitmap image is too big to measure (far more pixels than its bytes can hold)"},
        {messages::TooManyDirectories(10000), "TIFF file has more than 10000 image directories"},
        {messages::TooManyPages(10000), "PDF document has more than 10000 pages"},
        {messages::PdfContentsTooLarge(64),
         "PDF pages of more than 64 MiB of contents cannot be measured"},
        {Error(messages::kTiffPagesNotMeasurable, "in CMYK colours"),
         "TIFF pages in CMYK colours cannot be measured"},
        {Error(messages::kJpegPicturesNotMeasurable, "of 12-bit samples"),
         "JPEG pictures of 12-bit samples cannot be measured"},
        {Error(messages::kPdfImagesNotMeasurable, "in JBIG2 compression"),
         "PDF images in JBIG2 compression cannot be measured"},
        {Error(messages::kPdfImageMasksNotMeasurable, "in JPEG 2000"),
         "PDF image masks in JPEG 2000 cannot be measured"},
        {Error(messages::kPdfPasswordProtected), "PDF document is protected by a password"},
        {Error(messages::kPdfPageWithoutImage), "PDF page holds no scanned image"},
        {Error(messages::kPdfPageWithSeveralImages), "PDF page holds more than one image"},
        {Error(messages::kPdfPageShowsPart), "PDF page shows only part of its image"},
        {Error(messages::kPdfPageImageNotJpeg), "PDF page's image is not in JPEG compression"},
        {Error(messages::kInvalidFloatingPointOperation), "Invalid floating point operation"},
        {Error(messages::kFloatingPointDivisionByZero), "Floating point division by zero"},
        {messages::NotAFloatingPointValue("1,5x"), "'1,5x' is not a valid floating point value"},
        {Error(messages::kNoResolutionForMargins),
         "The sheet records no resolution: margins in millimetres cannot be placed on it"},
        {messages::MarginsLeaveNothing(20, 10),
         "The margins leave no pixel of the sheet of 20 x 10 px"},
        {Error(messages::kOutOfMemory), "Out of memory"},
        {Error(messages::kUnknownError), "Unknown error"},
    };
}

// Each row is checked twice, through what() and by building the text afresh from Kind() and
// Details(). The text may therefore depend on nothing but those two, and a detail the error failed
// to keep would show.
TEST(ErrorMessages, EveryKindHasItsText)
{
    // Kinds are collected in a set because several rows can share one, such as kBitmapNotValid
    // with and without a reason; counting rows would not prove that each kind has its own.
    std::set<ErrorKind> seen;
    for (const Case& c : Catalogue()) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.error.what(), c.text);
        EXPECT_EQ(messages::ErrorText(c.error.Kind(), c.error.Details()), c.text);
        seen.insert(c.error.Kind());
    }
    // A kind added without its row here is caught: the kinds run from the
    // first to UnknownError, the last.
    for (int k = 0; k <= static_cast<int>(ErrorKind::UnknownError); ++k)
        EXPECT_TRUE(seen.count(static_cast<ErrorKind>(k))) << "kind " << k << " has no row";
}

// A text that ends in a bracket takes the page inside it, so "(5 x 6 pixels)" becomes "(5 x 6
// pixels, page 1)"; any other text gets brackets of its own, as in "Stream read error (page 7)".
TEST(ErrorMessages, APageIsNamedAfterTheTextOrInsideItsClosingBracket)
{
    // The CMYK row has a reason, yet its page gets separate brackets, because the reason stands
    // inside the sentence. The end of the finished text decides, not the presence of a reason.
    const struct {
        Error error;
        std::size_t page;
        std::string text;
    } cases[] = {
        {Error(messages::kBitmapNotValid), 2, "Bitmap image is not valid (page 2)"},
        {Error(messages::kBitmapNotValid, "palette page without colour map"), 2,
         "Bitmap image is not valid (palette page without colour map, page 2)"},
        {Error(messages::kPdfPageWithoutImage), 3, "PDF page holds no scanned image (page 3)"},
        {Error(messages::kDecodingPastItsBytes), 12,
         "Bitmap image is too big to measure (far more pixels than its bytes can hold, page 12)"},
        {messages::BitmapTooBig(5, 6), 1,
         "Bitmap image is too big to measure (5 x 6 pixels, page 1)"},
        {Error(messages::kTiffPagesNotMeasurable, "in CMYK colours"), 2,
         "TIFF pages in CMYK colours cannot be measured (page 2)"},
        {Error(messages::kStreamReadError), 7, "Stream read error (page 7)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // OnPage returns a new error and leaves the const original as it was, so the checks below
        // can compare the two.
        const Error onPage = c.error.OnPage(c.page);
        EXPECT_EQ(onPage.what(), c.text);
        // The page is a detail: the kind and the other details stay, and the
        // text without it is the text before.
        EXPECT_EQ(onPage.Kind(), c.error.Kind());
        EXPECT_EQ(onPage.Details().page, c.page);
        EXPECT_EQ(onPage.Details().reason, c.error.Details().reason);
        tavo::ErrorDetails without = onPage.Details();
        // Page 0 stands for no page. Setting it in a copy of the details must bring back the
        // original text, which proves that the page was added to the details and not written into
        // the reason.
        without.page = 0;
        EXPECT_EQ(messages::ErrorText(onPage.Kind(), without), c.error.what());
    }
}

// The page is set before the copy is made, so kind, path and page all have to survive it. The page
// has no check of its own; the comparison of the two texts covers it.
TEST(ErrorMessages, ACopyKeepsItsKindAndDetails)
{
    const Error original = messages::CannotOpenFile("sheet.tif").OnPage(2);
    const Error copy = original; // as kept for a page's refusal, or a failed read
    EXPECT_EQ(copy.Kind(), ErrorKind::CannotOpenFile);
    EXPECT_EQ(copy.Details().path, "sheet.tif");
    // Compares the characters. EXPECT_EQ on two C strings would compare their addresses, which may
    // differ between an error and its copy.
    EXPECT_STREQ(copy.what(), original.what());
}

} // namespace
