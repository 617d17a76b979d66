// JPEG and PDF as sheets of the program: chosen by extension and told by
// content, a JPEG's tally against the table's grey histograms, a PDF's pages
// as a multi-page TIFF's, pages refused by name, DCT images against the JPEGs
// they hold. What every reader does (the writers' tables, cuts at every byte)
// is in every_reader_test.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "measure/errors/error.h"
#include "measure/run/calculation.h"
#include "measure/sheet.h"
#include "measure/sheet_kind.h"
#include "measure/sheet_ref.h"
#include "measure/sheet_rows.h"
#include "measure/sheet_tally.h"
#include "measure/text/locale_settings.h"
#include "testing/csv_table.h"
#include "testing/jpeg_test_files.h"
#include "testing/pdf_test_files.h"
#include "testing/report_view.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

const std::string kData = TAVO_TEST_DATA;

std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The JPEG writers' table without its refused files.
std::vector<CsvRow> MeasuredJpegs()
{
    std::vector<CsvRow> rows = ReadTable(kData + "/jpeg-writers/counts.csv");
    std::erase_if(rows, [](const CsvRow& row) { return !row.at("refusal").empty(); });
    return rows;
}

// A JPEG's tally as its row of the table has it: the pure black of the RGB
// decoding, the histogram of the grey one.
void ExpectTheRowsTally(const SheetTally& tally, const CsvRow& row)
{
    EXPECT_EQ(tally.black, std::stoll(row.at("written")));
    std::istringstream bins(row.at("grey_histogram"));
    for (int luma = 0; luma < 256; ++luma) {
        std::uint64_t expected = 0;
        bins >> expected;
        EXPECT_EQ(tally.histogram.bins[std::size_t(luma)], expected) << "luma " << luma;
    }
}

// The black pixels of a region as the viewer reads it.
class BlackInRegion final : public SheetSpanSink {
public:
    void Run(std::int32_t, std::int32_t, std::uint32_t count, std::uint32_t colour) override
    {
        black += colour == 0 ? count : 0;
    }
    void Colours(std::int32_t, std::int32_t, std::span<const std::uint32_t> colours) override
    {
        for (const std::uint32_t colour : colours)
            black += colour == 0;
    }
    std::uint64_t black = 0;
};

struct Measured {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t counted = 0;
    std::int64_t shown = 0; // black in the rows a viewer reads
};

// Counts the loaded sheet, and checks that the viewer sees its black pixels
// alike: row by row, and in a window that leaves out its first and last rows
// and columns (the rows' own pixels there).
Measured CountAndShow(const SheetPicture& picture)
{
    Measured measured{picture.Width(), picture.Height()};
    measured.counted = CountWrittenPixels(picture, {});
    const SheetRegion window{1, 1, picture.Width() - 2, picture.Height() - 2};
    std::int64_t inWindow = 0;
    std::int32_t next = 0;
    VisitSheetRows(picture, [&](std::int32_t y, std::span<const std::uint32_t> colours) {
        EXPECT_EQ(y, next++);
        EXPECT_EQ(colours.size(), static_cast<std::size_t>(picture.Width()));
        for (std::size_t x = 0; x < colours.size(); ++x) {
            measured.shown += colours[x] == 0;
            const bool inside = y >= window.top && y < window.top + window.height
                && static_cast<std::int32_t>(x) >= window.left
                && static_cast<std::int32_t>(x) < window.left + window.width;
            inWindow += inside && colours[x] == 0;
        }
    });
    EXPECT_EQ(next, picture.Height());
    if (window.width > 0 && window.height > 0) {
        BlackInRegion region;
        VisitSheetRegion(picture, window, region);
        EXPECT_EQ(static_cast<std::int64_t>(region.black), inWindow);
    }
    return measured;
}

TEST(SheetFormats, JpegAndPdfAreChosenByExtensionInAnyCaseAndToldByContent)
{
    const struct {
        const char* path;
        SheetKind kind;
    } names[] = {
        {"a.jpg", SheetKind::Jpeg},     {"a.JPG", SheetKind::Jpeg},   {"a.jpeg", SheetKind::Jpeg},
        {"a.JpEg", SheetKind::Jpeg},    {"a.jpe", SheetKind::Jpeg},   {"a.JPE", SheetKind::Jpeg},
        {"a.pdf", SheetKind::Pdf},      {"a.Pdf", SheetKind::Pdf},    {"a.jpg.pdf", SheetKind::Pdf},
        {"a.jpgx", SheetKind::Unknown}, {"a.pdf.txt", SheetKind::Unknown},
        {"pdf", SheetKind::Unknown},    {"dir.jpg/a", SheetKind::Unknown},
    };
    for (const auto& name : names)
        EXPECT_EQ(KindOfPath(name.path), name.kind) << name.path;

    using namespace std::string_literals;
    const struct {
        std::string bytes;
        SheetKind kind;
    } contents[] = {
        {"\xFF\xD8\xFF\xE0\0\x10JFIF"s, SheetKind::Jpeg},
        {"\xFF\xD8\xFF\xDB"s, SheetKind::Jpeg},
        {"\xFF\xD8\xFF"s, SheetKind::Jpeg},
        {"\xFF\xD8"s, SheetKind::Unknown}, // shorter than the signature
        {"\xFF\xD9\xFF"s, SheetKind::Unknown},
        {"%PDF-1.7\n"s, SheetKind::Pdf},
        {"%PDF-"s, SheetKind::Pdf},
        {"%PDF"s, SheetKind::Unknown},
        {"%!PS-Adobe"s, SheetKind::Unknown},
        {" %PDF-1.4"s, SheetKind::Unknown},
    };
    for (const auto& content : contents)
        EXPECT_EQ(KindOfContent(content.bytes), content.kind) << content.bytes;

    EXPECT_TRUE(FormatOf(SheetKind::Jpeg)->measured);
    EXPECT_FALSE(FormatOf(SheetKind::Jpeg)->documents);
    EXPECT_TRUE(FormatOf(SheetKind::Pdf)->measured);
    EXPECT_TRUE(FormatOf(SheetKind::Pdf)->documents);
    EXPECT_FALSE(FormatOf(SheetKind::Icon)->measured);
    EXPECT_EQ(FormatOf(SheetKind::Unknown), nullptr);

    // A file of one kind named as the other says so; a JPEG has no second page.
    TempDir dir;
    const std::string jpeg = Slurp(kData + "/jpeg-writers/cjpeg-grey.jpg");
    const std::string pdf = Slurp(kData + "/pdf-writers/tiff2pdf-g4.pdf");
    SheetPicture picture;
    EXPECT_EQ(MessageOf([&] { LoadSheet(picture, dir.Write("a.pdf", jpeg)); }),
              "the file holds a JPEG picture, not a PDF");
    EXPECT_EQ(MessageOf([&] { LoadSheet(picture, dir.Write("a.Jpeg", pdf)); }),
              "the file holds a PDF picture, not a JPEG");
    EXPECT_EQ(MessageOf([&] { LoadSheet(picture, dir.Write("b.tif", jpeg)); }),
              "the file holds a JPEG picture, not a TIFF");
    EXPECT_EQ(MessageOf([&] { LoadSheet(picture, SheetRef{dir.Write("c.jpg", jpeg), 2, 2}); }),
              "Bitmap image is not valid (no page 2)");
    EXPECT_EQ(SheetsOfFile(dir.Path("c.jpg")), (std::vector<SheetRef>{SheetRef{dir.Path("c.jpg")}}));
}

// Under a threshold a JPEG's lumas are the library's grey decoding, as the
// table's histograms (OpenCV's grey read) have them, and its pure black is
// still the RGB decoding's: colour files differ between the two.
TEST(SheetFormats, AJpegsTallyIsTheGreyDecodingsHistogramAndTheRgbDecodingsBlack)
{
    const auto rows = MeasuredJpegs();
    ASSERT_GE(rows.size(), 30u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at("file"));
        SheetPicture picture;
        LoadSheet(picture, kData + "/jpeg-writers/" + row.at("file"));
        ExpectTheRowsTally(TallySheet(picture, [] {}), row);
    }
}

// The TIFF table's three-page document and the PDF tiff2pdf made of it: the
// same rows' figures and the same pooled lisanza, only the names differ.
TEST(SheetFormats, APdfsPagesPooledGiveTheFigureOfTheSameTiffDocument)
{
    SetLocaleSettings({});
    ReportView tiff;
    tiff.sheets = SheetsOfFile(kData + "/tiff-writers/multipage-three.tif");
    ReportView pdf;
    pdf.sheets = SheetsOfFile(kData + "/pdf-writers/tiff2pdf-multipage-three.pdf");
    ASSERT_EQ(pdf.sheets.size(), 3u);
    ASSERT_EQ(tiff.sheets.size(), 3u);
    RunCalculation(tiff);
    RunCalculation(pdf);
    ASSERT_EQ(pdf.report.size(), tiff.report.size());
    std::size_t named = 0;
    for (std::size_t i = 0; i < pdf.report.size(); ++i) {
        if (pdf.report[i].find(" - Nome file: ") != std::string::npos) {
            ++named;
            EXPECT_NE(pdf.report[i].find(".pdf [pagina " + std::to_string(named) + "/3]"),
                      std::string::npos)
                << pdf.report[i];
            continue;
        }
        EXPECT_EQ(pdf.report[i], tiff.report[i]);
    }
    EXPECT_EQ(named, 3u);
    EXPECT_EQ(pdf.results, tiff.results);
    EXPECT_TRUE(pdf.stored);
}

// --- pages refused by name --------------------------------------------------

constexpr std::int32_t kWidth = 19;
constexpr std::int32_t kHeight = 7;

std::string GreySamples(const Mask& mask)
{
    std::string samples;
    for (const bool black : mask.black)
        samples += black ? '\0' : '\xC8';
    return samples;
}

std::string ImageStream(const std::string& entries, const std::string& data)
{
    return PdfStream("/Type /XObject /Subtype /Image /Width " + std::to_string(kWidth)
                         + " /Height " + std::to_string(kHeight) + " " + entries,
                     data);
}

// Two pages: a grey scan first, then a page of the given contents and
// resources, with its own objects from 8 on.
std::string TwoPages(const Mask& scan, const std::string& content, const std::string& resources,
                     const std::vector<std::string>& more)
{
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 96] /Resources << /XObject << /Im0 7 0 R "
        ">> >> /Contents 5 0 R >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 96] /Resources << " + resources
            + " >> /Contents 6 0 R >>",
        PdfStream("", "q 144 0 0 96 0 0 cm /Im0 Do Q"),
        PdfStream("", content),
        ImageStream("/ColorSpace /DeviceGray /BitsPerComponent 8", GreySamples(scan)),
    };
    objects.insert(objects.end(), more.begin(), more.end());
    return RawPdf(objects);
}

TEST(SheetFormats, APdfPageThatCannotBeMeasuredIsNamedAndTheOthersAreMeasured)
{
    const Mask scan = PatternMask(kWidth, kHeight);
    const std::string draw = "q 144 0 0 96 0 0 cm /Im1 Do Q";
    const std::string image = "/XObject << /Im1 8 0 R >>";
    const struct {
        const char* name;
        std::string pdf;
        std::string atLoad;  // the refusal the page's load gives
        std::string atCount; // or, loaded, its count gives (the start of it)
    } cases[] = {
        {"JBIG2",
         TwoPages(scan, draw, image,
                  {ImageStream("/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode",
                               "jbig2")}),
         "PDF images in JBIG2 compression cannot be measured (page 2)", ""},
        {"CMYK",
         TwoPages(scan, draw, image,
                  {ImageStream("/ColorSpace /DeviceCMYK /BitsPerComponent 8",
                               std::string(4 * kWidth * kHeight, '\0'))}),
         "PDF images in CMYK colours cannot be measured (page 2)", ""},
        {"text only",
         TwoPages(scan, "BT /F1 12 Tf 10 50 Td (Caro amico) Tj ET", "/Font << /F1 8 0 R >>",
                  {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}),
         "PDF page holds no scanned image (page 2)", ""},
        {"two images",
         TwoPages(scan, "q 72 0 0 96 0 0 cm /Im1 Do Q q 72 0 0 96 72 0 cm /Im2 Do Q",
                  "/XObject << /Im1 7 0 R /Im2 8 0 R >>",
                  {ImageStream("/ColorSpace /DeviceGray /BitsPerComponent 8",
                               GreySamples(scan))}),
         "PDF page holds more than one image (page 2)", ""},
        {"a stream cut short",
         TwoPages(scan, draw, image,
                  {ImageStream("/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                               Deflated(GreySamples(scan)).substr(0, 20))}),
         "", "Bitmap image is not valid ("},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write(std::string(c.name) + ".pdf", c.pdf);
        const std::vector<SheetRef> sheets = SheetsOfFile(path);
        ASSERT_EQ(sheets.size(), 2u);
        SheetPicture picture;
        LoadSheet(picture, sheets[0]);
        EXPECT_EQ(CountWrittenPixels(picture, {}), CountMask(scan));
        if (!c.atLoad.empty()) {
            EXPECT_EQ(MessageOf([&] { LoadSheet(picture, sheets[1]); }), c.atLoad);
            EXPECT_EQ(picture.Width(), kWidth); // the first page stays loaded
            continue;
        }
        LoadSheet(picture, sheets[1]);
        const std::string message = MessageOf([&] { CountWrittenPixels(picture, {}); });
        EXPECT_EQ(message.substr(0, c.atCount.size()), c.atCount) << message;
        EXPECT_TRUE(message.ends_with(", page 2)")) << message;
        // The viewer is refused alike, never shown a partly blank page.
        EXPECT_EQ(MessageOf([&] { VisitSheetRows(picture, [](auto, auto) {}); }), message);
    }
    // A protected document is refused as a whole, on its one row.
    const std::string locked = kData + "/pdf-writers/qpdf-protected.pdf";
    ASSERT_EQ(SheetsOfFile(locked).size(), 1u);
    SheetPicture picture;
    EXPECT_EQ(MessageOf([&] { LoadSheet(picture, SheetsOfFile(locked)[0]); }),
              "PDF document is protected by a password");
}

// --- DCT images: the JPEG reader's counts -------------------------------------

std::string DctPage(const std::string& jpeg, std::int32_t width, std::int32_t height,
                    const std::string& entries)
{
    return OnePagePdf("q 144 0 0 96 0 0 cm /Im0 Do Q", "/XObject << /Im0 5 0 R >>",
                      {PdfStream("/Type /XObject /Subtype /Image /Width " + std::to_string(width)
                                     + " /Height " + std::to_string(height)
                                     + " /BitsPerComponent 8 /Filter /DCTDecode " + entries,
                                 jpeg)});
}

Measured MeasurePdf(const std::string& pdf)
{
    SheetPicture picture;
    LoadSheetFromMemory(picture, pdf, "page.pdf");
    return CountAndShow(picture);
}

// Each JPEG of the table as a PDF's DCT image counts as the JPEG itself (the
// counts Pillow and OpenCV agreed on), in every form the table holds, and
// weighs its lumas as OpenCV's grey read of it.
TEST(SheetFormats, EveryJpegOfTheTableAsAPdfImageCountsAsItself)
{
    for (const auto& row : MeasuredJpegs()) {
        SCOPED_TRACE(row.at("file"));
        const std::string jpeg = Slurp(kData + "/jpeg-writers/" + row.at("file"));
        const std::string space = row.at("colours") == "grey" ? "/DeviceGray" : "/DeviceRGB";
        const Measured measured = MeasurePdf(DctPage(jpeg, std::stoi(row.at("width")),
                                                     std::stoi(row.at("height")),
                                                     "/ColorSpace " + space));
        EXPECT_EQ(measured.counted, std::stoll(row.at("written")));
        EXPECT_EQ(measured.shown, measured.counted);
        // Under a threshold its lumas are the JPEG's grey decoding too.
        SheetPicture picture;
        LoadSheetFromMemory(picture,
                            DctPage(jpeg, std::stoi(row.at("width")), std::stoi(row.at("height")),
                                    "/ColorSpace " + space),
                            "page.pdf");
        ExpectTheRowsTally(TallySheet(picture, [] {}), row);
    }
}

JpegPicture FormPicture(JpegSpace space)
{
    JpegPicture drawing;
    drawing.width = kWidth;
    drawing.height = kHeight;
    drawing.space = space;
    return drawing;
}

TEST(SheetFormats, ADctImageIsReadAsItsDictionarySaysOrRefused)
{
    JpegPicture grey = FormPicture(JpegSpace::Grey);
    const Mask mask = PatternMask(kWidth, kHeight);
    for (const bool black : mask.black)
        grey.values.push_back(black ? 0 : 255);
    const std::string greyJpeg = JpegBytes(grey);
    // Inverted, the ink is the samples the JPEG decodes as 255 (a lossy
    // decoding leaves some paper below it).
    std::int64_t white = 0;
    SheetPicture asJpeg;
    LoadSheetFromMemory(asJpeg, greyJpeg, "grey.jpg");
    VisitSheetRows(asJpeg, [&](std::int32_t, std::span<const std::uint32_t> colours) {
        for (const std::uint32_t colour : colours)
            white += colour == 0xFFFFFF;
    });
    ASSERT_GT(white, 0);
    JpegPicture colour = FormPicture(JpegSpace::Rgb);
    for (const bool black : mask.black)
        colour.values.insert(colour.values.end(), 3, black ? 0 : 255);
    const std::string rgbJpeg = JpegBytes(colour);
    JpegPicture cmyk = FormPicture(JpegSpace::Cmyk);
    cmyk.values.assign(4 * kWidth * kHeight, 0);
    const std::string cmykJpeg = JpegBytes(cmyk);
    const std::string notValid = "Bitmap image is not valid (";
    const struct {
        const char* name;
        std::string pdf;
        std::int64_t black;
        std::string failure;
    } cases[] = {
        {"grey", DctPage(greyJpeg, kWidth, kHeight, "/ColorSpace /DeviceGray"), CountMask(mask), ""},
        // /Decode [1 0]: the white samples are the ink.
        {"grey inverted", DctPage(greyJpeg, kWidth, kHeight, "/ColorSpace /DeviceGray /Decode [1 0]"),
         white, ""},
        {"calibrated grey",
         DctPage(greyJpeg, kWidth, kHeight, "/ColorSpace [/CalGray << /WhitePoint [1 1 1] >>]"),
         CountMask(mask), ""},
        {"RGB stored as RGB (Adobe's marker)", DctPage(rgbJpeg, kWidth, kHeight, "/ColorSpace /DeviceRGB"),
         CountMask(mask), ""},
        {"RGB, its transform said as the JPEG says",
         DctPage(rgbJpeg, kWidth, kHeight, "/ColorSpace /DeviceRGB /DecodeParms << /ColorTransform 0 >>"),
         CountMask(mask), ""},
        {"RGB, its transform said otherwise",
         DctPage(rgbJpeg, kWidth, kHeight, "/ColorSpace /DeviceRGB /DecodeParms << /ColorTransform 1 >>"),
         0, "PDF images in JPEG compression whose colour transform differs from the JPEG's own "
            "cannot be measured"},
        {"grey JPEG in RGB", DctPage(greyJpeg, kWidth, kHeight, "/ColorSpace /DeviceRGB"), 0,
         notValid + "JPEG of 1 component for an image in RGB colours)"},
        {"RGB JPEG in grey", DctPage(rgbJpeg, kWidth, kHeight, "/ColorSpace /DeviceGray"), 0,
         notValid + "JPEG of 3 components for an image in grey colours)"},
        {"another size", DctPage(greyJpeg, kWidth + 1, kHeight, "/ColorSpace /DeviceGray"), 0,
         notValid + "JPEG of 19 x 7 pixels for an image of 20 x 7)"},
        {"CMYK JPEG in RGB", DctPage(cmykJpeg, kWidth, kHeight, "/ColorSpace /DeviceRGB"), 0,
         "JPEG pictures in CMYK colours cannot be measured"},
        {"CMYK", DctPage(cmykJpeg, kWidth, kHeight, "/ColorSpace /DeviceCMYK"), 0,
         "PDF images in CMYK colours cannot be measured"},
        {"cut short", DctPage(greyJpeg.substr(0, greyJpeg.size() - 40), kWidth, kHeight,
                              "/ColorSpace /DeviceGray"),
         0, notValid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Measured measured;
        const std::string failure = MessageOf([&] { measured = MeasurePdf(c.pdf); });
        if (c.failure.empty()) {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(measured.counted, c.black);
            EXPECT_EQ(measured.shown, c.black);
        } else {
            EXPECT_EQ(failure.substr(0, c.failure.size()), c.failure) << failure;
        }
    }
}

} // namespace
