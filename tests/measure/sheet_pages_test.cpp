// Sheets by extension, and documents of several pages: which files are read,
// what a page is, and how the report names it.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "measure/errors/error.h"
#include "measure/run/calculation.h"
#include "measure/sheet_ref.h"
#include "measure/sheet_rows.h"
#include "measure/text/locale_settings.h"
#include "testing/png_test_files.h"
#include "testing/tiff_test_files.h"
#include "testing/report_view.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

// Gives the text of an Error the action throws, or a fixed text if it throws nothing, so both
// outcomes compare as strings. An exception of another type passes through and fails the test.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

TiffPagePicture G4Of(const Mask& mask)
{
    return G4Page(static_cast<std::uint32_t>(mask.width), static_cast<std::uint32_t>(mask.height),
                  mask.black);
}

std::string PngOf(const Mask& mask)
{
    PngPicture drawing;
    drawing.width = static_cast<std::uint32_t>(mask.width);
    drawing.height = static_cast<std::uint32_t>(mask.height);
    drawing.bits = 1;
    // The mask is true for black, but a grey sample of 0 is black, so the values are turned round.
    for (const bool b : mask.black)
        drawing.values.push_back(b ? 0 : 1);
    return PngBytes(drawing);
}

// Three pages of different sizes, a thumbnail between the first two.
struct Document {
    // Full-size pages only, in file order: pages[i] is what page i + 1 must load as. The thumbnail
    // is left out.
    std::vector<Mask> pages;
    std::string path;
};

Document WriteDocument(const TempDir& dir, const std::string& name)
{
    Document document;
    std::vector<TiffPagePicture> drawings;
    for (const auto& [width, height] : {std::pair{33, 9}, std::pair{8, 21}, std::pair{70, 3}}) {
        document.pages.push_back(PatternMask(width, height));
        drawings.push_back(G4Of(document.pages.back()));
        // True just once, right after the first page went in, so the file holds 33x9, the 5x2
        // thumbnail, 8x21 and 70x3. A reader that counted the thumbnail would take it for page 2.
        if (drawings.size() == 1) {
            TiffPagePicture thumbnail = G4Of(PatternMask(5, 2));
            thumbnail.subfileType = FILETYPE_REDUCEDIMAGE;
            drawings.push_back(thumbnail);
        }
    }
    document.path = dir.Path(name);
    WriteTiff(document.path, drawings);
    return document;
}

TEST(SheetKinds, TheExtensionPicksTheReaderInAnyCase)
{
    TempDir dir;
    const Mask mask = PatternMask(19, 6);
    // The bytes are made once and then written again under each name below, so cases with the same
    // bytes differ in nothing but the name.
    const std::string tiff = WriteTiff(dir.Path("probe.tif"), {G4Of(mask)});
    const std::string bmp = WriteSheet(mask, SheetForm::Mono1);
    const std::string png = PngOf(mask);
    struct Case {
        const char* name;
        const std::string& bytes;
        const char* message; // nullptr: measured
    };
    // Three outcomes: a known extension with matching bytes is measured; .jpg and .PDF are known
    // but refused, with a message naming what the bytes hold; others are unknown and quoted in the
    // case they were written in. Only the last extension counts, so a.tif.txt is a .txt, and a
    // name without a dot has an empty one.
    const Case cases[] = {
        {"a.bmp", bmp, nullptr},
        {"a.BMP", bmp, nullptr},
        {"a.tif", tiff, nullptr},
        {"a.TIF", tiff, nullptr},
        {"a.tiff", tiff, nullptr},
        {"a.TiFf", tiff, nullptr},
        {"a.png", png, nullptr},
        {"a.PNG", png, nullptr},
        {"a.jpg", tiff, "the file holds a TIFF picture, not a JPEG"},
        {"a.PDF", png, "the file holds a PNG picture, not a PDF"},
        {"a.Gif", png, "Unknown picture file extension (.Gif)"},
        {"a.tif.txt", tiff, "Unknown picture file extension (.txt)"},
        {"a.tifff", tiff, "Unknown picture file extension (.tifff)"},
        {"tif", tiff, "Unknown picture file extension (.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write(c.name, c.bytes);
        SheetPicture picture;
        if (c.message != nullptr) {
            EXPECT_EQ(MessageOf([&] { LoadSheet(picture, path); }), c.message);
            continue;
        }
        LoadSheet(picture, path);
        EXPECT_EQ(picture.Width(), 19);
        EXPECT_EQ(picture.Height(), 6);
        EXPECT_EQ(CountWrittenPixels(picture, {}), CountMask(mask));
    }
    // The extension decides, not the bytes: a TIFF named .png is a damaged PNG.
    SheetPicture picture;
    EXPECT_NE(MessageOf([&] { LoadSheet(picture, dir.Write("t.png", tiff)); }), "(no error)");
}

TEST(SheetPages, EachFullSizePageIsASheetOfItsOwn)
{
    TempDir dir;
    const Document document = WriteDocument(dir, "document.TIFF");
    const std::vector<SheetRef> sheets = SheetsOfFile(document.path);
    // The file holds four pictures, but the reduced one is not a page.
    ASSERT_EQ(sheets.size(), 3u);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        SCOPED_TRACE(i);
        // Pages are numbered from 1 and carry the number of pages. At i = 1 this is page 2 of 3,
        // which must load as 8x21 although it is the third picture in the file.
        EXPECT_EQ(sheets[i], (SheetRef{document.path, std::int32_t(i + 1), 3}));
        SheetPicture picture;
        LoadSheet(picture, sheets[i]);
        EXPECT_EQ(picture.Width(), document.pages[i].width);
        EXPECT_EQ(picture.Height(), document.pages[i].height);
        EXPECT_EQ(CountWrittenPixels(picture, {}), CountMask(document.pages[i]));
        std::vector<bool> shown;
        VisitSheetRows(picture, [&](std::int32_t, std::span<const std::uint32_t> colours) {
            for (const std::uint32_t colour : colours)
                shown.push_back(colour == 0);
        });
        EXPECT_TRUE(shown == document.pages[i].black);
    }
    // A page the file does not hold (it changed since its pages were listed).
    SheetPicture picture;
    // The loop's picture is gone, so a good page is loaded first; the failing load after it then
    // has something to leave in place.
    LoadSheet(picture, sheets[0]);
    EXPECT_EQ(MessageOf([&] { LoadSheet(picture, SheetRef{document.path, 4, 4}); }),
              "Bitmap image is not valid (no page 4)");
    EXPECT_EQ(picture.Width(), document.pages[0].width); // a failed load keeps the last
}

// The pages of a document are found once for all of them while the file stays
// as it was; rewritten, it is read anew.
TEST(SheetPages, ADocumentRewrittenSinceItsPagesWereReadLoadsWhatItNowHolds)
{
    TempDir dir;
    const Document document = WriteDocument(dir, "document.tif");
    SheetPicture picture;
    // This load comes before the rewrite so that the pages of the old file have been found once.
    // Without it, nothing could be left over from the old file for the later loads to trip on.
    LoadSheet(picture, SheetRef{document.path, 3, 3});
    EXPECT_EQ(CountWrittenPixels(picture, {}), CountMask(document.pages[2]));

    const Mask first = PatternMask(23, 5);
    const Mask second = PatternMask(3, 17);
    WriteTiff(document.path, {G4Of(first), G4Of(second)});
    // The reference still says 3 pages, as a list made before the rewrite would. Page 2 must load
    // from the new file, 3 wide instead of the old 8, while page 3 is now reported as not there.
    LoadSheet(picture, SheetRef{document.path, 2, 3});
    EXPECT_EQ(picture.Width(), second.width);
    EXPECT_EQ(CountWrittenPixels(picture, {}), CountMask(second));
    EXPECT_EQ(MessageOf([&] { LoadSheet(picture, SheetRef{document.path, 3, 3}); }),
              "Bitmap image is not valid (no page 3)");
}

TEST(SheetPages, AFileThatIsOneSheetOrCannotBeReadIsOneRow)
{
    TempDir dir;
    const Mask mask = PatternMask(10, 4);
    const std::string single = dir.Path("single.tif");
    WriteTiff(single, {G4Of(mask)});
    for (const std::string& path :
         {single, dir.Write("sheet.bmp", WriteSheet(mask, SheetForm::Mono1)),
          dir.Write("sheet.png", PngOf(mask)), dir.Write("cut.tif", "II*\0"),
          dir.Path("missing.tif"), dir.Write("note.txt", "text")}) {
        SCOPED_TRACE(path);
        // Listing does not fail on a file that is missing, cut short or of an unknown kind: it
        // gives one reference to it, page 1 of 1. The error comes when that sheet is loaded, as
        // the check below shows for the missing file.
        EXPECT_EQ(SheetsOfFile(path), (std::vector<SheetRef>{SheetRef{path, 1, 1}}));
    }
    SheetPicture picture;
    EXPECT_EQ(MessageOf([&] { LoadSheet(picture, SheetsOfFile(dir.Path("missing.tif"))[0]); }),
              "Cannot open file " + dir.Path("missing.tif"));
}

TEST(SheetPages, TheTextOfASheetNamesItsPageOnlyInADocument)
{
    // The number of pages decides, not the extension: a TIFF of one page is named like a BMP.
    EXPECT_EQ(SheetText({"/s/a.bmp", 1, 1}), "/s/a.bmp");
    EXPECT_EQ(SheetText({"/s/a.tif", 1, 1}), "/s/a.tif");
    EXPECT_EQ(SheetText({"/s/a.tif", 2, 40}), "/s/a.tif [pagina 2/40]");
}

// A picture's pixels for a viewer, as 0xRRGGBB, row by row; what a region's
// runs and colours paint, over a picture that starts out all 0xFFFFFFFF.
struct Painted final : SheetSpanSink {
    // The fill has its top byte set, which no 0xRRGGBB colour has, so an unpainted pixel cannot
    // pass for white paper.
    explicit Painted(std::int32_t width, std::int32_t height)
        : width(width), colours(std::size_t(width) * std::size_t(height), 0xFFFFFFFFu)
    {
    }
    // One colour for count pixels to the right of x. Rows are kept in the order of the calls and
    // may repeat, as a row can come in several runs and spans. A run past the row's end would
    // spill into the next row here and show up in the comparison.
    void Run(std::int32_t x, std::int32_t y, std::uint32_t count, std::uint32_t colour) override
    {
        rows.push_back(y);
        ++runs;
        for (std::uint32_t i = 0; i < count; ++i)
            colours[std::size_t(y) * std::size_t(width) + std::size_t(x) + i] = colour;
    }
    void Colours(std::int32_t x, std::int32_t y, std::span<const std::uint32_t> span) override
    {
        rows.push_back(y);
        for (std::size_t i = 0; i < span.size(); ++i)
            colours[std::size_t(y) * std::size_t(width) + std::size_t(x) + i] = span[i];
    }
    std::int32_t width;
    std::vector<std::uint32_t> colours;
    std::vector<int> rows;
    int runs = 0;
};

// A viewer's region of a TIFF page or a PNG is the whole picture's rows cut to
// the region, top down, in every form: long stretches stored alike come as
// runs, the rest as colours, and both paint exactly the pixels the rows hold.
TEST(SheetPages, ARegionIsTheWholePicturesPixelsCut)
{
    TempDir dir;
    // Black specks over long stretches of blank paper, a row of near-blacks.
    constexpr std::int32_t kWidth = 301;
    constexpr std::int32_t kHeight = 9;
    Mask mask = Mask::Blank(kWidth, kHeight);
    // In row 0, x * 7 % 97 is below 3 at x = 0, 14 and 28 and again 97 further on, so 68 blank
    // pixels follow each group of three specks: long enough to come as a run. The last column is
    // always black, so each row's final pixel matters.
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kWidth; ++x)
            mask.black[std::size_t(y * kWidth + x)] = (x * 7 + y * 3) % 97 < 3 || x == kWidth - 1;
    const auto png = [&](int colourType, int bits, bool interlaced) {
        PngPicture drawing;
        drawing.width = kWidth;
        drawing.height = kHeight;
        drawing.colourType = colourType;
        drawing.bits = bits;
        drawing.interlaced = interlaced;
        const std::uint32_t max = (1u << bits) - 1;
        // Index 0 is white, 1 black and 2 the near-black, matching the values chosen below.
        if (colourType == 3)
            drawing.palette = {{255, 255, 255}, {0, 0, 0}, {1, 1, 1}};
        for (std::int32_t y = 0; y < kHeight; ++y)
            for (std::int32_t x = 0; x < kWidth; ++x) {
                const bool black = mask.at(x, y);
                const bool near = y == 4 && x % 5 == 0;
                // Black wins over near-black where both apply. Without a palette, near-black is
                // the sample 1, the smallest step above 0: at 16 bits that is 1 of 65535 and must
                // still not show as black. At 1 bit it equals max and is plain white.
                const std::uint32_t value = colourType == 3 ? (black ? 1 : near ? 2 : 0)
                                                            : black ? 0 : near ? 1 : max;
                // Colour samples, then an opaque alpha.
                const int colours = colourType == 2 || colourType == 6 ? 3 : 1;
                for (int s = 0; s < PngSamples(colourType); ++s)
                    drawing.values.push_back(s < colours ? value : max);
            }
        return PngBytes(drawing);
    };
    const std::string tiff = dir.Path("region.tif");
    WriteTiff(tiff, {G4Of(mask)});
    // Pixels of 12 bits, which straddle bytes: 4-bit grey and two extra samples.
    TiffPagePicture straddling;
    straddling.width = kWidth;
    straddling.height = kHeight;
    straddling.bits = 4;
    straddling.samples = 3;
    straddling.extraSamples = 2;
    // Three 4-bit samples make 12 bits, so every second pixel starts in the middle of a byte. The
    // extra samples are fixed at 15 and 0: taking one of them for the grey would give the same
    // value for the whole page.
    for (const bool black : mask.black)
        straddling.values.insert(straddling.values.end(), {black ? 0u : 15u, 15u, 0u});
    const std::string twelve = dir.Path("twelve.tif");
    WriteTiff(twelve, {straddling});
    std::vector<std::string> paths = {tiff, twelve};
    int n = 0;
    for (const auto& [type, bits, interlaced] :
         std::vector<std::tuple<int, int, bool>>{{0, 1, false}, {0, 2, false}, {0, 4, true},
                                                 {0, 8, false}, {0, 16, false}, {2, 8, true},
                                                 {2, 16, false}, {3, 2, false}, {3, 8, false},
                                                 {4, 8, false}, {6, 16, false}})
        paths.push_back(
            dir.Write("form" + std::to_string(n++) + ".png", png(type, bits, interlaced)));
    for (const std::string& path : paths) {
        SheetPicture picture;
        LoadSheet(picture, path);
        Painted whole(kWidth, kHeight);
        VisitSheetRows(picture, [&](std::int32_t y, std::span<const std::uint32_t> colours) {
            whole.Colours(0, y, colours);
        });
        // The whole picture is the reference for the regions, so it is checked against the mask
        // first. A near-black shown as 0 would make this count too high.
        EXPECT_EQ(std::count(whole.colours.begin(), whole.colours.end(), 0u),
                  std::count(mask.black.begin(), mask.black.end(), true));
        int runs = 0;
        // The full picture, a wide cut through the near-black row 4, the single pixel in the
        // bottom right corner, a stretch of the top row, and a small block whose edges fall inside
        // bytes at the low depths.
        for (const SheetRegion region : {SheetRegion{0, 0, kWidth, kHeight},
                                         SheetRegion{3, 2, 290, 4}, SheetRegion{300, 8, 1, 1},
                                         SheetRegion{61, 0, 140, 1}, SheetRegion{7, 3, 9, 4}}) {
            SCOPED_TRACE(path + " " + std::to_string(region.left) + "," +
                         std::to_string(region.top));
            // A fresh canvas for each region, so that pixels painted left or right of it are
            // found.
            Painted painted(kWidth, kHeight);
            VisitSheetRegion(picture, region, painted);
            runs += painted.runs;
            std::vector<int> rows;
            for (int y = region.top; y < region.top + region.height; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const bool inside = x >= region.left && x < region.left + region.width
                        && y >= region.top;
                    const std::size_t at = std::size_t(y * kWidth + x);
                    ASSERT_EQ(painted.colours[at], inside ? whole.colours[at] : 0xFFFFFFFFu)
                        << x << "," << y;
                }
            }
            // Rows in rising order that begin at the region's first row and end at its last also
            // prove that nothing was painted above or below it, which the loop over the region's
            // rows does not look at.
            EXPECT_TRUE(std::is_sorted(painted.rows.begin(), painted.rows.end()));
            EXPECT_EQ(painted.rows.front(), region.top);
            EXPECT_EQ(painted.rows.back(), region.top + region.height - 1);
        }
        // The runs are summed over the five regions, as a single small one need not hold a long
        // stretch. The 12-bit page is held to its pixels alone.
        if (path != twelve) {
            EXPECT_GT(runs, 0) << path; // the blank stretches came whole
        }
    }
}

std::vector<std::string> NameLines(const std::vector<std::string>& report)
{
    std::vector<std::string> lines;
    for (const std::string& line : report)
        if (line.find(" - Nome file: ") != std::string::npos)
            lines.push_back(line);
    return lines;
}

TEST(SheetPages, TheReportNamesEachPageAndPoolsThemAll)
{
    SetLocaleSettings({});
    TempDir dir;
    const Document document = WriteDocument(dir, "doc.tif");
    const std::string single = dir.Path("one.tif");
    WriteTiff(single, {G4Of(document.pages[1])});

    ReportView pages;
    pages.sheets = SheetsOfFile(document.path);
    // The one-page file repeats page 2 of the document. It goes in last, so the numbering has to
    // run on from #3 to #4 across the two files.
    pages.sheets.push_back(SheetsOfFile(single).front());
    RunCalculation(pages);
    EXPECT_EQ(NameLines(pages.report),
              (std::vector<std::string>{"#1 - Nome file: " + document.path + " [pagina 1/3]",
                                        "#2 - Nome file: " + document.path + " [pagina 2/3]",
                                        "#3 - Nome file: " + document.path + " [pagina 3/3]",
                                        "#4 - Nome file: " + single}));

    // The same figures as the pages written one by one into files of their own.
    ReportView files;
    for (std::size_t i = 0; i < 3; ++i) {
        // Same pictures in the same order as above, now without page numbers, so any difference in
        // the figures would come from reading them as pages.
        files.sheets.push_back(SheetRef{dir.Path("page" + std::to_string(i) + ".tif")});
        WriteTiff(files.sheets.back().path, {G4Of(document.pages[i])});
    }
    files.sheets.push_back(SheetRef{single});
    RunCalculation(files);
    // Stops here if the lengths differ, since the loop uses one index for both reports.
    ASSERT_EQ(files.report.size(), pages.report.size());
    for (std::size_t i = 0; i < pages.report.size(); ++i) {
        // Name lines are passed over, as the paths and page numbers differ by design; the other
        // lines must match word for word.
        if (pages.report[i].find(" - Nome file: ") == std::string::npos) {
            EXPECT_EQ(pages.report[i], files.report[i]);
        }
    }
    EXPECT_EQ(pages.results, files.results);
}

} // namespace
