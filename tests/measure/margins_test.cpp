// Sheets measured inside margins: the margins as written, the region they
// leave on a sheet of a given size and resolution, and the counts inside it
// on committed sheets of every reader against Pillow/numpy crops
// (tests/data/margins/margin_references.txt, by the script beside it): mm at
// several resolutions (pixels per metre, per inch, per centimetre, across
// and down apart, pages of one document apart) and per cent; sheets without a resolution; margins that
// leave nothing; and a scan whose black border pulls Otsu's threshold off
// the writing on the whole sheet but not inside the margins.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "measure/errors/error.h"
#include "measure/pixels/otsu_threshold.h"
#include "measure/run/measuring_pool.h"
#include "measure/sheet.h"
#include "measure/sheet_margins.h"
#include "measure/sheet_tally.h"
#include "measure/threshold_rule.h"
#include "testing/margin_references.h"

namespace {

using namespace tavo;

// The trailing slash lets callers append a path relative to the data directory. TAVO_TEST_DATA
// must be defined as a string literal by the build.
std::string DataDir()
{
    return std::string(TAVO_TEST_DATA) + "/";
}

// For words the test expects to be accepted. GoogleTest's ASSERT macros need a function returning
// void, so a refused word is recorded with EXPECT and default margins are returned; the test then
// goes on.
SheetMargins Margins(const std::string& word)
{
    const std::optional<SheetMargins> margins = SheetMarginsNamed(word);
    EXPECT_TRUE(margins) << word;
    return margins.value_or(SheetMargins{});
}

TEST(SheetMargins, WordsTakenAndRefused)
{
    struct Case {
        const char* word;
        const char* canonical; // nullptr: refused
    };
    // The sides are in the order top, right, bottom, left. The canonical word drops zeros that
    // carry no value: 02 becomes 2 and 0.250 becomes 0.25. Per cent margins are refused as soon as
    // two opposite sides reach 100, so 50 and 49.999 pass where 50 and 50 do not; for millimetres
    // this can only be told once the sheet's size is known.
    const Case cases[] = {
        {"20,15,20,25mm", "20,15,20,25mm"},
        {"5,5,5,5%", "5,5,5,5%"},
        {"0,0,0,0mm", "0,0,0,0mm"},
        {"1.5,02,0.250,7.125mm", "1.5,2,0.25,7.125mm"},
        {"49.999,0,50,99.999%", "49.999,0,50,99.999%"},
        {"10000,0,0,0mm", "10000,0,0,0mm"},
        {"10000.001,0,0,0mm", nullptr}, // past ten metres
        {"50,0,50,0%", nullptr},        // top and bottom leave nothing
        {"0,60,0,40%", nullptr},
        {"100,0,0,0%", nullptr},
        {"1,2,3mm", nullptr},
        {"1,2,3,4,5mm", nullptr},
        {"1,2,3,4", nullptr}, // no unit
        {"1,2,3,4cm", nullptr},
        {"1,2,3,4 mm", nullptr},
        {"1,2,,4mm", nullptr},
        {"-1,2,3,4mm", nullptr},
        {"1e1,2,3,4mm", nullptr},
        {".5,2,3,4mm", nullptr},
        {"5.,2,3,4mm", nullptr},
        {"1.2345,2,3,4mm", nullptr}, // four places
        {"1,2,3,4MM", nullptr},
        {"mm", nullptr},
        {"%", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<SheetMargins> margins = SheetMarginsNamed(c.word);
        // A refused word has no margins to compare, so the loop moves on before they are
        // dereferenced.
        if (c.canonical == nullptr) {
            EXPECT_FALSE(margins) << c.word;
            continue;
        }
        ASSERT_TRUE(margins) << c.word;
        EXPECT_EQ(SheetMarginsWord(*margins), c.canonical);
    }
    // The text for the user is in Italian, with the unit written once at the end. Default margins
    // give an empty text.
    EXPECT_EQ(SheetMarginsText(Margins("20,15,20,25.5mm")),
              "alto 20, destra 15, basso 20, sinistra 25.5 mm");
    EXPECT_EQ(SheetMarginsText(Margins("5,5,5,5%")), "alto 5, destra 5, basso 5, sinistra 5 %");
    EXPECT_EQ(SheetMarginsText(SheetMargins{}), "");
}

TEST(SheetMargins, RegionRoundsHalfUpAndClamps)
{
    struct Case {
        const char* margins;
        std::int32_t width, height;
        std::optional<SheetResolution> resolution;
        SheetRegion region; // width 0: fails
    };
    // A resolution is pixels across and pixels down for each unit, and the unit's length in
    // micrometres: 300 for each 25400 is 300 dpi.
    const SheetResolution dpi300{300, 300, 25400};
    const SheetResolution apart{100, 200, 25400}; // across and down differ
    const SheetResolution perMetre{1000, 1000, 1000000}; // a pixel a millimetre
    const SheetResolution perCm{15, 25, 10000};
    // Each side is rounded by itself and the size is what remains. In the half-way case, at a
    // pixel a millimetre, top 2.5 gives 3, right 3.5 gives 4, bottom 0.5 gives 1 and left 0.499
    // gives 0, so 6 x 6 pixels remain of 10 x 10. Rounding can also use up a small sheet: 49.9 %
    // of 2 pixels is 0.998, so each side takes 1 and nothing is left, while on 1000 pixels 2
    // remain.
    const Case cases[] = {
        {"1,1,1,1mm", 100, 100, dpi300, {12, 12, 76, 76}},       // 11.81 -> 12
        {"25.4,0,0,25.4mm", 1000, 1000, apart, {100, 200, 900, 800}},
        {"2.5,3.5,0.5,0.499mm", 10, 10, perMetre, {0, 3, 6, 6}}, // halves go up
        {"1,1,1,1mm", 100, 100, perCm, {2, 3, 96, 94}},         // 1.5 -> 2, 2.5 -> 3
        {"0.1,0.3,0.1,0.3mm", 100, 100, perCm, {0, 0, 100, 100}}, // 0.45, 0.25
        {"0,0,0,0mm", 7, 5, perMetre, {0, 0, 7, 5}},
        {"0,0,20,0mm", 7, 5, perMetre, {}},                      // past the sheet
        {"2,0,3,0mm", 7, 5, perMetre, {}},                       // leaves no row
        {"0,3,0,4mm", 7, 5, perMetre, {}},                       // no column
        {"0,3,0,3mm", 7, 5, perMetre, {3, 0, 1, 5}},
        {"1,1,1,1mm", 7, 5, std::nullopt, {}},                   // no resolution
        {"1,1,1,1mm", 0, 0, std::nullopt, {0, 0, 0, 0}},         // no pixels: as it was
        {"25,25,25,25%", 10, 10, std::nullopt, {3, 3, 4, 4}},    // 2.5 -> 3
        {"24.9,25,25,24.9%", 10, 10, std::nullopt, {2, 2, 5, 5}},
        {"49.9,49.9,49.9,49.9%", 2, 2, std::nullopt, {}},        // rounds to nothing
        {"49.9,49.9,49.9,49.9%", 1000, 1000, std::nullopt, {499, 499, 2, 2}},
        {"0,0,0,0%", 3, 4, std::nullopt, {0, 0, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.margins);
        const SheetMargins margins = Margins(c.margins);
        // An expected width of 0 stands for a refusal, except on a sheet that has no pixels
        // itself: that one gives an empty region back without an error, even when it has no
        // resolution.
        if (c.region.width == 0 && c.width != 0) {
            EXPECT_THROW(MarginRegion(c.width, c.height, c.resolution, margins), Error);
            continue;
        }
        const SheetRegion region = MarginRegion(c.width, c.height, c.resolution, margins);
        EXPECT_EQ(region.left, c.region.left);
        EXPECT_EQ(region.top, c.region.top);
        EXPECT_EQ(region.width, c.region.width);
        EXPECT_EQ(region.height, c.region.height);
    }
}

using ReferenceLine = tavo::testing::MarginReference;

// Reads the file anew on each call and returns the lines by value.
std::vector<ReferenceLine> ReadReferences()
{
    return tavo::testing::ReadMarginReferences(DataDir() + "margins/margin_references.txt");
}

// The margins that make a region, as the viewer's dragged edges give them:
// they give the region back; sides the kept margins give already keep their
// value; without a resolution millimetres are none; the whole sheet is none.
TEST(SheetMargins, MarginsOfARegionGiveItBack)
{
    using Unit = SheetMargins::Unit;
    struct Case {
        std::int32_t width, height;
        std::optional<SheetResolution> resolution;
        SheetRegion region;
        Unit unit;
        const char* kept;  // empty: none
        const char* word;  // "-": none; empty: no margins
    };
    const SheetResolution dpi300{300, 300, 25400};
    const SheetResolution apart{100, 200, 25400};
    const SheetResolution perCm{15, 25, 10000};
    // Pixels per metre are whole numbers here, so 300 dpi comes out slightly off; the margins must
    // still be those of 300 dpi to three places.
    const SheetResolution odd{11811, 11811, 1000000}; // 299.9994 dpi
    // In the first case 24 rows above the region at 300 dpi are 24 * 25.4 / 300 = 2.032 mm, and
    // the 200 - 18 - 147 = 35 columns to its right are 2.963 mm. In the second the kept 2 mm is
    // 23.62 pixels and also rounds to 24, so the shorter 2 stays. In the third only the right side
    // has moved, to the edge of the sheet, and only its value changes.
    const Case cases[] = {
        {200, 150, dpi300, {18, 24, 147, 79}, Unit::Millimetre, "", "2.032,2.963,3.979,1.524mm"},
        {200, 150, dpi300, {18, 24, 147, 79}, Unit::Millimetre, "2,3,4,1.5mm", "2,3,4,1.5mm"},
        {200, 150, dpi300, {18, 24, 182, 79}, Unit::Millimetre, "2,3,4,1.5mm", "2,0,4,1.5mm"},
        {1000, 1000, apart, {100, 200, 900, 800}, Unit::Millimetre, "", "25.4,0,0,25.4mm"},
        {100, 100, perCm, {2, 3, 96, 94}, Unit::Millimetre, "", "1.2,1.333,1.2,1.333mm"},
        {200, 150, odd, {18, 24, 147, 79}, Unit::Millimetre, "", "2.032,2.963,3.979,1.524mm"},
        {200, 150, std::nullopt, {18, 24, 147, 79}, Unit::Millimetre, "", "-"},
        {200, 150, std::nullopt, {10, 15, 170, 120}, Unit::Percent, "", "10,10,10,5%"},
        {3, 7, std::nullopt, {1, 0, 1, 7}, Unit::Percent, "", "0,33.333,0,33.333%"},
        {200, 150, dpi300, {10, 8, 180, 134}, Unit::Percent, "5,5,5,5%", "5,5,5,5%"},
        {200, 150, dpi300, {0, 0, 200, 150}, Unit::Millimetre, "2,3,4,1.5mm", ""},
        {200, 150, dpi300, {0, 0, 201, 150}, Unit::Millimetre, "", "-"}, // past the sheet
        {200, 150, dpi300, {5, 5, 0, 10}, Unit::Percent, "", "-"},       // empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // An empty word would be refused by Margins, so no kept margins are passed as the default
        // value.
        const SheetMargins kept = c.kept[0] ? Margins(c.kept) : SheetMargins{};
        const std::optional<SheetMargins> margins =
            MarginsOfRegion(c.width, c.height, c.resolution, c.region, c.unit, kept);
        // Two outcomes must be kept apart: no answer at all, written "-", and an answer without
        // margins, whose word is empty, for a region that is the whole sheet.
        if (std::string(c.word) == "-") {
            EXPECT_FALSE(margins);
            continue;
        }
        ASSERT_TRUE(margins);
        EXPECT_EQ(SheetMarginsWord(*margins), c.word);
        // The way back shows that three decimal places are enough to find the same pixels: a third
        // of 3 columns is written 33.333 %, which is 0.99999 of a column and rounds to 1.
        const SheetRegion back = MarginRegion(c.width, c.height, c.resolution, *margins);
        EXPECT_EQ(back.left, c.region.left);
        EXPECT_EQ(back.top, c.region.top);
        EXPECT_EQ(back.width, c.region.width);
        EXPECT_EQ(back.height, c.region.height);
    }
}

TEST(SheetMargins, CountsInsideMarginsMatchTheCrops)
{
    const std::vector<ReferenceLine> lines = ReadReferences();
    // Without a lower bound on the number of lines, a missing or cut-off reference file would let
    // the loop run few times or never, and the test would pass without measuring anything.
    ASSERT_GE(lines.size(), 30u);
    for (const ReferenceLine& line : lines) {
        SCOPED_TRACE(line.file + " " + line.margins);
        SheetPicture picture;
        // "file@N": page N of a document of two.
        const std::size_t at = line.file.find('@');
        LoadSheet(picture, at == std::string::npos
                               ? SheetRef{DataDir() + line.file}
                               : SheetRef{DataDir() + line.file.substr(0, at),
                                          std::stoi(line.file.substr(at + 1)), 2});
        const SheetMargins margins = Margins(line.margins);
        std::int32_t steps = 0;
        // The measurement is wrapped up so that the lines that must fail and those that must
        // succeed run the same call; each line runs it once, so steps holds the columns of a
        // single count.
        const auto count = [&] {
            return MeasuringPool::Count(picture, MeasuringPool::Reading::Histogram, margins,
                                        [&steps] { ++steps; }, [] {});
        };
        if (!line.fails.empty()) {
            try {
                count();
                // Reached only if the count did not throw. ADD_FAILURE records the failure without
                // throwing, so the handler below does not swallow it.
                ADD_FAILURE() << "measured";
            } catch (const Error& error) {
                // Any reason other than "no resolution" is taken to mean that the margins leave
                // nothing. The message and the kind are checked separately, since the two refusals
                // must be told apart by both.
                const bool noResolution = line.fails == "no resolution";
                const std::string expected = noResolution
                    ? "The sheet records no resolution: "
                      "margins in millimetres cannot be placed on it"
                    : "The margins leave no pixel of the sheet of "
                        + std::to_string(picture.Width()) + " x " + std::to_string(picture.Height())
                        + " px";
                EXPECT_EQ(error.what(), expected);
                EXPECT_EQ(error.Kind(), noResolution ? tavo::ErrorKind::NoResolutionForMargins
                                                     : tavo::ErrorKind::MarginsLeaveNothing);
            }
            continue;
        }
        const MeasuringPool::Counted counted = count();
        // Both are optional and are dereferenced below, so their absence has to end the test here.
        ASSERT_TRUE(counted.region);
        ASSERT_TRUE(counted.histogram);
        EXPECT_EQ(counted.region->left, line.region.left);
        EXPECT_EQ(counted.region->top, line.region.top);
        EXPECT_EQ(counted.region->width, line.region.width);
        EXPECT_EQ(counted.region->height, line.region.height);
        EXPECT_EQ(counted.black, line.black);
        EXPECT_EQ(InkAt(*counted.histogram, 200), line.inkAt200);
        // The bins must add up to the region's area, so each of its pixels is counted once and
        // none from outside. The sides are widened to 64 bits before they are multiplied.
        std::uint64_t pixels = 0;
        for (const std::uint64_t bin : counted.histogram->bins)
            pixels += bin;
        EXPECT_EQ(pixels, std::uint64_t(line.region.width) * std::uint64_t(line.region.height));
        EXPECT_EQ(steps, line.region.width); // a step a column of the region

        // The pure-black reading gives the same count, and no histogram.
        const MeasuringPool::Counted black = MeasuringPool::Count(
            picture, MeasuringPool::Reading::Black, margins, [] {}, [] {});
        // This reading must reach the same black count without the histogram to lean on.
        EXPECT_EQ(black.black, line.black);
        EXPECT_FALSE(black.histogram);
    }
}

// Compares the overload that takes margins, given default ones, with the overload that takes none,
// for both readings.
TEST(SheetMargins, NoMarginsAreTheWholeSheetsCount)
{
    SheetPicture picture;
    LoadSheet(picture, DataDir() + "margins/sheet-300dpi.bmp");
    for (const auto reading : {MeasuringPool::Reading::Black, MeasuringPool::Reading::Histogram}) {
        std::int32_t steps = 0, stepsWithout = 0;
        const MeasuringPool::Counted with = MeasuringPool::Count(
            picture, reading, SheetMargins{}, [&] { ++steps; }, [] {});
        const MeasuringPool::Counted without =
            MeasuringPool::Count(picture, reading, [&] { ++stepsWithout; }, [] {});
        // Without margins the region is left unset; it is not a region the size of the sheet.
        // Callers can tell by this whether margins were applied.
        EXPECT_FALSE(with.region);
        EXPECT_EQ(with.black, without.black);
        EXPECT_EQ(with.histogram.has_value(), without.histogram.has_value());
        if (with.histogram) {
            EXPECT_EQ(with.histogram->bins, without.histogram->bins);
        }
        // Progress must not change either: the same number of steps is reported with default
        // margins as without.
        EXPECT_EQ(steps, stepsWithout);
    }
}

TEST(SheetMargins, BorderPullsOtsuOffTheWholeSheetNotTheRegion)
{
    SheetPicture picture;
    LoadSheet(picture, DataDir() + "margins/border-scan.bmp");
    // Looks up the reference by the margins exactly as the file writes them. The lambda returns a
    // copy, which is needed because the vector it searches is gone once it returns. If no line
    // matches, a failure is recorded and an empty line returned.
    const auto reference = [](const std::string& margins) {
        for (const ReferenceLine& line : ReadReferences()) {
            if (line.file == "margins/border-scan.bmp" && line.margins == margins)
                return line;
        }
        ADD_FAILURE() << margins;
        return ReferenceLine{};
    };
    const ThresholdRule otsu{ThresholdRule::Kind::Otsu};

    // The whole sheet: the threshold falls below the writing (luma 150),
    // whose ink is the border alone.
    const MeasuringPool::Counted whole =
        MeasuringPool::Count(picture, MeasuringPool::Reading::Histogram, [] {}, [] {});
    const std::uint8_t wholeThreshold = SheetThreshold(otsu, *whole.histogram, 0);
    EXPECT_LT(wholeThreshold, 150);
    // The ink at this threshold equals the reference's pure-black count, so nothing but black
    // pixels is at or below it.
    EXPECT_EQ(InkAt(*whole.histogram, wholeThreshold), reference("0,0,0,0%").black);

    // Inside the margins: the writing, all of it.
    for (const char* margins : {"3,3,3,3mm", "15,15,15,15%"}) {
        SCOPED_TRACE(margins);
        const MeasuringPool::Counted inside = MeasuringPool::Count(
            picture, MeasuringPool::Reading::Histogram, Margins(margins), [] {}, [] {});
        const std::uint8_t threshold = SheetThreshold(otsu, *inside.histogram, 0);
        // The threshold has to reach the writing's luma of 150, because a pixel is ink when its
        // luma is at most the threshold.
        EXPECT_GE(threshold, 150);
        EXPECT_LT(threshold, 232);
        // The reference counts the ink at 200, not at the threshold found; the two agree only if
        // no pixel of the region has a luma between them.
        EXPECT_EQ(InkAt(*inside.histogram, threshold), reference(margins).inkAt200);
        // Guards against a match of two empty counts: the region must hold a good amount of
        // writing.
        EXPECT_GT(reference(margins).inkAt200, 1000);
    }
}

// The pool is given the margins once, when it is made, and applies them to each sheet offered. The
// results are compared with a direct count of the same sheet, so the pool's threads must not
// change them.
TEST(SheetMargins, PoolMeasuresInsideTheMargins)
{
    const SheetMargins margins = Margins("2,3,4,1.5mm");
    MeasuringPool pool(2, {}, MeasuringPool::Reading::Histogram, margins);
    const std::vector<std::string> files{"margins/sheet-300dpi.bmp", "margins/sheet-72dpi.tif",
                                         "threshold/rgb8.png"};
    // Every sheet is offered before the first result is taken; the index given here is the one its
    // size and count are asked for with.
    for (std::size_t i = 0; i < files.size(); ++i)
        pool.Offer(std::int32_t(i), SheetRef{DataDir() + files[i]});
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        // The size is that of the whole sheet and does not depend on the margins, so it can be
        // taken even for the sheet whose count fails.
        const MeasuringPool::Size size = pool.TakeSize(std::int32_t(i));
        if (files[i] == "threshold/rgb8.png") {
            // The error of a sheet that cannot be measured comes out where its count is taken, not
            // when it is offered, and does not stop the results of the other sheets.
            EXPECT_THROW(pool.TakeCounted(std::int32_t(i), {}), Error); // no resolution
            continue;
        }
        const MeasuringPool::Counted counted = pool.TakeCounted(std::int32_t(i), {});
        SheetPicture picture;
        LoadSheet(picture, DataDir() + files[i]);
        const SheetRegion region = MarginRegion(picture, margins);
        ASSERT_TRUE(counted.region);
        EXPECT_EQ(counted.region->width, region.width);
        EXPECT_EQ(counted.region->top, region.top);
        // The region must be narrower than the sheet; otherwise a pool that ignored the margins on
        // both sides could go unnoticed.
        EXPECT_LT(counted.region->width, size.width);
        EXPECT_EQ(counted.black,
                  MeasuringPool::Count(picture, MeasuringPool::Reading::Black, margins, [] {},
                                       [] {})
                      .black);
    }
}

} // namespace

namespace {

// The resolutions JPEG and PDF sheets record, as Pillow (a JPEG's JFIF
// density) and pdfimages -list (a PDF image's pixels over its drawn size) read
// them; a JPEG whose density names no unit has none.
TEST(SheetMargins, JpegAndPdfSheetsRecordTheirResolutions)
{
    struct Case {
        const char* file;
        std::optional<SheetResolution> resolution;
    };
    // The unit is kept as the file gives it: a density per centimetre stays 118 for each 10000
    // micrometres and is not turned into dots per inch.
    const Case cases[] = {
        {"jpeg-writers/pillow-dpi300.jpg", SheetResolution{300, 300, 25400}},
        {"jpeg-writers/magick-density-cm.jpg", SheetResolution{118, 118, 10000}},
        {"jpeg-writers/cjpeg-420.jpg", std::nullopt},
        {"pdf-writers/img2pdf-png-grey.pdf", SheetResolution{96, 96, 25400}},
        {"pdf-writers/tiff2pdf-g4.pdf", SheetResolution{300, 300, 25400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SheetPicture picture;
        LoadSheet(picture, DataDir() + c.file);
        const std::optional<SheetResolution> read = ReadSheetResolution(picture);
        // Both must have a resolution or both none; after this, checking one of them is enough
        // before the values are read.
        ASSERT_EQ(read.has_value(), c.resolution.has_value());
        if (!read)
            continue;
        // The pixel counts may be fractions, as a PDF's follow from a division by the drawn size,
        // so they are compared within a small tolerance. The unit is compared exactly.
        EXPECT_NEAR(double(read->across), double(c.resolution->across), 1e-6);
        EXPECT_NEAR(double(read->down), double(c.resolution->down), 1e-6);
        EXPECT_EQ(read->unitMicrometres, c.resolution->unitMicrometres);
    }
}

} // namespace

namespace {

// Inside a region a JPEG's lumas are still its grey decoding and its pure
// black its RGB decoding's: the counts of OpenCV's grey and colour reads of
// the same crop (columns 5-44, rows 4-33).
TEST(SheetMargins, AJpegRegionWeighsTheGreyDecodingOfTheCrop)
{
    struct Case {
        const char* file;
        std::uint64_t inkAt128, inkAt60;
        std::int32_t black;
    };
    const Case cases[] = {
        {"jpeg-writers/pillow-420.jpg", 572, 563, 256},
        {"jpeg-writers/cjpeg-grey.jpg", 572, 562, 306},
        {"jpeg-writers/cjpeg-progressive.jpg", 572, 562, 251},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SheetPicture picture;
        LoadSheet(picture, DataDir() + c.file);
        // The region is left, top, width, height: from column 5, 40 columns end at 44, and from
        // row 4, 30 rows end at 33, which makes 1200 pixels.
        const SheetTally tally = TallySheetRegion(picture, SheetRegion{5, 4, 40, 30}, [] {});
        std::uint64_t ink = 0;
        // A running sum over the bins gives both counts in one pass. The bin is added before the
        // check at 60, so that count includes luma 60 itself, just as the last one includes 128.
        for (int luma = 0; luma <= 128; ++luma) {
            ink += tally.histogram.bins[std::size_t(luma)];
            if (luma == 60) {
                EXPECT_EQ(ink, c.inkAt60);
            }
        }
        EXPECT_EQ(ink, c.inkAt128);
        // The black count is checked apart from the histogram because it does not follow from it:
        // two of these files have the same ink at 128 and at 60, yet 306 and 251 black pixels.
        EXPECT_EQ(tally.black, c.black);
    }
}

} // namespace
