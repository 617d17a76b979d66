// The PDF reader on damaged and hostile documents: damaged image data never
// gives a wrong count, and documents built to cost time or memory (a
// page tree of a million pages or one that loops, nesting without end, sizes
// far beyond their bytes) end in an error. How long each takes is measured
// in bench/pdf_hostile.cpp, not here; files cut at every byte are in
// every_reader_test.
#include <gtest/gtest.h>

#include <map>

#include "measure/errors/error.h"
#include "measure/formats/pdf/pdf_reader.h"
#include "measure/io/byte_source.h"
#include "testing/pdf_test_files.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

struct Outcome {
    std::string failure;
    std::uint64_t black = 0;
};

// The first page counted, and its rows shown: the two must agree, in the
// count or in the failure.
Outcome Measure(const std::string& bytes)
{
    const MemorySource file(bytes);
    Outcome counted;
    Outcome shown;
    pdf::PdfPage page;
    try {
        page = pdf::ReadPdfLayout(file).pages.front();
        counted.black = pdf::CountBlackInPdfPage(file, page, {});
    } catch (const Error& e) {
        counted.failure = e.what();
        EXPECT_NE(counted.failure, "");
        EXPECT_EQ(counted.failure.find('\n'), std::string::npos);
    }
    if (page.width > 0 && !page.refusal) {
        try {
            pdf::DecodePdfPageRows(file, page, [&](std::int32_t, std::span<const std::uint32_t> colours) {
                for (const std::uint32_t colour : colours)
                    shown.black += colour == 0;
            });
        } catch (const Error& e) {
            shown.failure = e.what();
        }
        EXPECT_EQ(shown.failure, counted.failure);
        if (counted.failure.empty()) {
            EXPECT_EQ(shown.black, counted.black);
        }
    }
    return counted;
}

// A byte changed anywhere in the image's compressed data: the count is
// either right or a failure (Flate's checksum is not read past the last row,
// so a changed byte there may pass).
TEST(PdfDamage, DamagedImageDataIsAnErrorNeverAPartlyBlankPage)
{
    std::string rows;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            rows += static_cast<char>((x * y) % 7 == 0 ? 0 : 255);
    const std::string data = Deflated(rows);
    const std::string pdf = OnePagePdf(
        "q 144 0 0 96 0 0 cm /Im0 Do Q", "/XObject << /Im0 5 0 R >>",
        {PdfStream("/Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray /BitsPerComponent 8"
                   " /Filter /FlateDecode",
                   data)});
    const Outcome full = Measure(pdf);
    ASSERT_EQ(full.failure, "");
    const std::size_t at = pdf.find(data);
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::string damaged = pdf;
        damaged[at + i] = static_cast<char>(damaged[at + i] ^ 0x5A);
        const Outcome outcome = Measure(damaged);
        if (outcome.failure.empty())
            EXPECT_EQ(outcome.black, full.black) << "byte " << i;
        else
            EXPECT_TRUE(outcome.failure.starts_with("Bitmap image is not valid")) << outcome.failure;
    }
}

// --- hostile documents -------------------------------------------------------------------

// What each hostile document comes to: its failure, or (empty) measured whole,
// its image's 16 black pixels: qpdf finds a stream's true end past a length
// that is wrong.
const std::map<std::string, std::string>& HostileOutcomes()
{
    static const std::map<std::string, std::string> outcomes = {
        {"a page tree claiming a million pages", "PDF document has more than 10000 pages"},
        {"a page tree of a million references", "PDF document has more than 10000 pages"},
        {"a page tree that loops", "Bitmap image is not valid (page tree that reaches a node twice)"},
        {"a page tree of 2^40 paths", "Bitmap image is not valid (page tree that reaches a node twice)"},
        {"a page tree nested a thousand deep", "Bitmap image is not valid (page tree nested too deeply)"},
        {"an object nested a million arrays deep",
         "Bitmap image is not valid (page tree entry that is not a page)"},
        {"contents nested a million arrays deep",
         "Bitmap image is not valid (ignoring excessively deeply nested data structure)"},
        {"a stream claiming gigabytes", ""},
        {"a stream whose length is itself", "PDF page holds no scanned image"},
        {"an image claiming 2^31 columns", "Bitmap image is too big to measure (2147483648 x 2 pixels)"},
        {"an image claiming 2^30 pixels in a few bytes",
         "Bitmap image is not valid (image data ends at row 1 of 32768)"},
        {"contents of more than 16 MiB in a few kilobytes",
         "PDF pages of more than 16 MiB of contents cannot be measured"},
        {"a form that draws itself", "Bitmap image is not valid (form that draws itself)"},
        {"forms nested forty deep, each drawn twice", "Bitmap image is not valid (forms nested too deeply)"},
        {"graphics states saved a million deep",
         "Bitmap image is not valid (graphics states nested too deeply)"},
        {"a colour space named after itself", "Bitmap image is not valid (unknown colour space /Cs)"},
        {"a colour space that refers to itself",
         "Bitmap image is not valid (colour spaces nested too deeply)"},
    };
    return outcomes;
}

TEST(PdfHostile, DocumentsBuiltToCostTimeOrMemoryEndInAnError)
{
    const std::vector<HostilePdf> documents = HostilePdfs();
    EXPECT_EQ(documents.size(), HostileOutcomes().size());
    for (const HostilePdf& document : documents) {
        SCOPED_TRACE(document.name);
        const Outcome outcome = Measure(document.bytes);
        EXPECT_EQ(outcome.failure, HostileOutcomes().at(document.name));
        if (outcome.failure.empty()) {
            EXPECT_EQ(outcome.black, 16u);
        }
    }
}

} // namespace
