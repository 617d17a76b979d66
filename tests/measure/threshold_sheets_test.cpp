// The ink threshold rules on committed sheets of every stored form
// (tests/data/threshold: the lumas, histograms and OpenCV's Otsu thresholds
// computed from the samples written, by the script beside them): the read that
// counts pure black also gives the histogram, bin for bin; the thresholds and
// the ink at each threshold and its neighbours; and where a sheet is pointed
// out as a grey scan under pure black.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "measure/grey_note.h"
#include "measure/pixels/luma.h"
#include "measure/pixels/otsu_threshold.h"
#include "measure/run/measuring_pool.h"
#include "measure/sheet.h"
#include "measure/sheet_rows.h"
#include "measure/sheet_tally.h"
#include "measure/threshold_rule.h"
#include "testing/png_test_files.h"
#include "testing/sheet_writer.h"
#include "testing/threshold_references.h"

namespace {

using namespace tavo;
using pixels::LumaHistogram;

std::string DataDir()
{
    return std::string(TAVO_TEST_DATA) + "/threshold/";
}

using ReferenceSheet = tavo::testing::ThresholdReferenceSheet;
using Reference = tavo::testing::ThresholdReferences;

Reference ReadReference()
{
    return tavo::testing::ReadThresholdReferences(DataDir() + "threshold_sheets.txt");
}

TEST(ThresholdSheets, OneReadGivesTheBlackCountAndTheReferenceHistogram)
{
    const Reference reference = ReadReference();
    ASSERT_GE(reference.sheets.size(), 17u);
    std::vector<LumaHistogram> histograms;
    for (const ReferenceSheet& s : reference.sheets) {
        SCOPED_TRACE(s.name);
        SheetPicture picture;
        LoadSheet(picture, DataDir() + s.name);
        ASSERT_EQ(picture.Width(), s.width);
        ASSERT_EQ(picture.Height(), s.height);
        std::int32_t countSteps = 0;
        std::int32_t tallySteps = 0;
        const std::int32_t black = CountWrittenPixels(picture, [&] { ++countSteps; });
        const SheetTally tally = TallySheet(picture, [&] { ++tallySteps; });
        EXPECT_EQ(black, s.black);
        EXPECT_EQ(tally.black, s.black);
        EXPECT_EQ(tally.histogram, s.histogram);
        EXPECT_EQ(tallySteps, countSteps); // the same column steps as the count
        const std::uint8_t otsu = pixels::OtsuThreshold(tally.histogram);
        EXPECT_EQ(otsu, s.otsu);
        EXPECT_EQ(InkAt(tally.histogram, std::uint8_t(otsu - 1)), s.inkBelow);
        EXPECT_EQ(InkAt(tally.histogram, otsu), s.inkAt);
        EXPECT_EQ(InkAt(tally.histogram, std::uint8_t(otsu + 1)), s.inkAbove);
        EXPECT_EQ(SheetThreshold(ThresholdRule{ThresholdRule::Kind::Otsu}, tally.histogram, 7),
                  otsu);
        histograms.push_back(tally.histogram);
    }
    const std::uint8_t pooled = pixels::PooledOtsuThreshold(histograms);
    EXPECT_EQ(pooled, reference.pooled);
    ASSERT_EQ(reference.pooledInk.size(), histograms.size());
    for (std::size_t i = 0; i < histograms.size(); ++i)
        EXPECT_EQ(InkAt(histograms[i], pooled), reference.pooledInk[i]) << reference.sheets[i].name;
}

// Files other programs wrote (tests/data/*-writers), against OpenCV's decoding
// of them turned into lumas by the rule: the histogram and Otsu's threshold.
TEST(ThresholdSheets, FilesOfOtherWritersGiveTheReferenceHistograms)
{
    std::ifstream file(DataDir() + "writer_references.txt");
    int files = 0;
    for (std::string line; std::getline(file, line); ++files) {
        std::istringstream fields(line);
        std::string path;
        int otsu = 0;
        fields >> path >> otsu;
        LumaHistogram expected;
        for (std::string pair; fields >> pair;) {
            const std::size_t colon = pair.find(':');
            expected.bins.at(std::stoul(pair.substr(0, colon))) = std::stoull(pair.substr(colon + 1));
        }
        SCOPED_TRACE(path);
        SheetPicture picture;
        LoadSheet(picture, std::string(TAVO_TEST_DATA) + "/" + path);
        const SheetTally tally = TallySheet(picture, {});
        EXPECT_EQ(tally.histogram, expected);
        EXPECT_EQ(pixels::OtsuThreshold(tally.histogram), otsu);
    }
    EXPECT_GE(files, 100);
}

// The pool reads what its reading asks for, and a sheet with pure black in it
// is read once under the pure-black rule even when grey scans are looked for.
TEST(ThresholdSheets, PoolReadsHistogramsOnlyWhereAsked)
{
    const std::string grey = DataDir() + "grey4.png"; // no black, 2867 pixels
    const std::string bilevel = DataDir() + "grey2-interlaced.png"; // 723 black
    using Reading = MeasuringPool::Reading;
    const struct {
        const std::string& path;
        Reading reading;
        bool histogram;
    } cases[] = {
        {grey, Reading::Black, false},     {grey, Reading::DarkLook, true},
        {grey, Reading::Histogram, true},  {bilevel, Reading::Black, false},
        {bilevel, Reading::DarkLook, false}, {bilevel, Reading::Histogram, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " reading " + std::to_string(int(c.reading)));
        SheetPicture picture;
        LoadSheet(picture, c.path);
        const std::int32_t black = CountWrittenPixels(picture, {});
        int steps = 0;
        int stops = 0;
        const MeasuringPool::Counted counted =
            MeasuringPool::Count(picture, c.reading, [&] { ++steps; }, [&] { ++stops; });
        EXPECT_EQ(counted.black, black);
        EXPECT_EQ(counted.histogram.has_value(), c.histogram);
        EXPECT_EQ(steps, picture.Width());
        EXPECT_EQ(stops > 0, c.reading == Reading::DarkLook && c.histogram);

        MeasuringPool pool(2, {}, c.reading);
        pool.Offer(0, SheetRef{c.path});
        pool.TakeSize(0);
        const MeasuringPool::Counted taken = pool.TakeCounted(0, {});
        EXPECT_EQ(taken.black, black);
        EXPECT_EQ(taken.histogram, counted.histogram);
    }
}

// Both sides of each line of the grey-scan note: pure black below 1 in 1000
// of the pixels, and pixels of luma at most 127 at least 1 in 100.
TEST(GreyScanNote, PointsOutAlmostNoBlackWithManyDarkPixels)
{
    const struct {
        std::int32_t black;
        std::uint64_t darkGrey; // luma 127 (dark, not black)
        std::uint64_t lightGrey; // luma 128
        bool noted;
    } cases[] = {
        {0, 100, 9900, true},    // 1 % dark, no black
        {0, 99, 9901, false},    // just under 1 % dark
        {9, 100, 9891, true},    // 9 black of 10000: below 1 in 1000
        {10, 100, 9890, false},  // 10 of 10000: 1 in 1000 is not almost none
        {0, 0, 10000, false},    // a blank grey page
        {0, 10000, 0, true},     // all dark
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.black) + " black, " + std::to_string(c.darkGrey) + " dark");
        LumaHistogram histogram;
        histogram.bins[0] = std::uint64_t(c.black);
        histogram.bins[kDarkLuma] = c.darkGrey;
        histogram.bins[kDarkLuma + 1] = c.lightGrey;
        const std::uint64_t total = histogram.Total();
        const std::optional<std::string> note = GreyScanNote(c.black, total, histogram);
        EXPECT_EQ(note.has_value(), c.noted);
        if (note) {
            EXPECT_NE(note->find(std::to_string(c.darkGrey + std::uint64_t(c.black))),
                      std::string::npos);
            EXPECT_NE(note->find("--threshold"), std::string::npos);
        }
    }
    EXPECT_FALSE(AlmostNoBlack(0, 0)); // no pixel: nothing to say
}

TEST(ThresholdRule, NamesAndTheirRules)
{
    using Kind = ThresholdRule::Kind;
    const struct {
        const char* word;
        std::optional<ThresholdRule> rule;
    } cases[] = {
        {"black", ThresholdRule{}},
        {"otsu", ThresholdRule{Kind::Otsu}},
        {"otsu-pooled", ThresholdRule{Kind::OtsuPooled}},
        {"0", ThresholdRule{Kind::Fixed, 0}},
        {"127", ThresholdRule{Kind::Fixed, 127}},
        {"255", ThresholdRule{Kind::Fixed, 255}},
        {"007", ThresholdRule{Kind::Fixed, 7}},
        {"256", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1000", std::nullopt},
        {"", std::nullopt},
        {" 12", std::nullopt},
        {"12a", std::nullopt},
        {"Otsu", std::nullopt},
        {"BLACK", std::nullopt},
        {"otsu_pooled", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThresholdRuleNamed(c.word), c.rule) << "[" << c.word << "]";
}

// A bitmap keeps its own colours: every pixel's luma is that of the colour the
// viewer shows, blank (no colour) 255, whether its rows go through the
// histogram kernels (tables, 24 and 32 bits of plain colour) or pixel by pixel
// (16 bits, masks, run-length codes); the black count is the count's.
TEST(ThresholdSheets, BitmapLumasAreThoseOfTheirColours)
{
    tavo::testing::Mask mask = tavo::testing::Mask::Blank(37, 13);
    for (std::size_t i = 0; i < mask.black.size(); i += 7)
        mask.black[i] = true;
    for (const tavo::testing::SheetForm form : tavo::testing::AllSheetForms()) {
        for (const bool topDown : {false, true}) {
            if (topDown && (tavo::testing::IsRunLengthForm(form) || tavo::testing::IsCoreForm(form)))
                continue;
            SCOPED_TRACE(std::string(tavo::testing::SheetFormName(form)) + (topDown ? " top down" : ""));
            SheetPicture picture;
            LoadSheetFromMemory(picture, tavo::testing::WriteSheet(mask, form, {.topDown = topDown}),
                                "a.bmp");
            LumaHistogram expected;
            VisitSheetRows(picture, [&](std::int32_t, std::span<const std::uint32_t> colours) {
                for (const std::uint32_t c : colours)
                    ++expected.bins[c > 0xFFFFFF ? 255
                                                 : pixels::LumaOfRgb(c >> 16, c >> 8 & 0xFF, c & 0xFF)];
            });
            const SheetTally tally = TallySheet(picture, {});
            EXPECT_EQ(tally.histogram, expected);
            EXPECT_EQ(tally.black, CountWrittenPixels(picture, {}));
        }
    }
}

// A pixel of luma 0 that is not pure black, and a 16-bit grey just above 0
// that rounds to luma 0: counted under a threshold of 0, not as black.
TEST(ThresholdSheets, LumaZeroIsNotPureBlack)
{
    tavo::testing::PngPicture grey16{4, 1, 0, 16, false, {}, {0, 1, 128, 129}};
    tavo::testing::PngPicture rgb{2, 1, 2, 8, false, {}, {0, 0, 0, 0, 0, 1}};
    const struct {
        const char* name;
        tavo::testing::PngPicture drawing;
        std::int32_t black;
        std::int32_t lumaZero;
    } cases[] = {{"grey16", grey16, 1, 3}, {"rgb", rgb, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SheetPicture picture;
        LoadSheetFromMemory(picture, tavo::testing::PngBytes(c.drawing), "a.png");
        const SheetTally tally = TallySheet(picture, {});
        EXPECT_EQ(tally.black, c.black);
        EXPECT_EQ(InkAt(tally.histogram, 0), c.lumaZero);
    }
}

} // namespace
