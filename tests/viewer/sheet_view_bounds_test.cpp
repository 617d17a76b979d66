// The viewer's pictures of sheets whose headers claim far more than their
// bytes hold: an overview and tiles of the right size, the counted pixels where
// they are, and work and memory that follow the file's bytes (the old reader
// asked for four bytes per claimed column, 8 GiB for a 66-byte file).
#include <gtest/gtest.h>

#include <QImage>

#include <climits>
#include <string>
#include <vector>

#include "testing/sheet_test_support.h"
#include "viewer/mark_image.h"
#include "viewer/sheet_marks.h"
#include "viewer/viewed_sheet.h"

namespace {

using tavo::testing::Bytes;
using tavo::testing::CodedSheet;
using tavo::testing::TempDir;
using tavo::viewer::BuildMarkImage;
using tavo::viewer::ClassOfShownColour;
using tavo::viewer::MarkClass;

// The image's pixels that show as counted, as (x, y).
std::vector<QPoint> CountedIn(const QImage& image)
{
    std::vector<QPoint> counted;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ClassOfShownColour(image.pixel(x, y)) == MarkClass::Counted)
                counted.emplace_back(x, y);
    return counted;
}

struct ClaimCase {
    const char* name;
    std::string file;
    std::int32_t black;
    int overviewFactor;
    QSize overview;
    std::vector<QPoint> countedInOverview;
    QRect tile; // at full resolution
    std::vector<QPoint> countedInTile;
};

TEST(SheetViewBounds, OverviewsAndTilesOfClaimedSizesFollowTheBytes)
{
    // Three black pixels at the left of the one row; one at the bottom of the one column.
    const std::string blackAtLeft = Bytes({3, 1, 0, 1});
    const ClaimCase cases[] = {
        {"2^31 - 1 x 1", CodedSheet(8, INT32_MAX, 1, blackAtLeft), 3, 1 << 20, QSize(2048, 1),
         {QPoint(0, 0)}, QRect(0, 0, 800, 1), {QPoint(0, 0), QPoint(1, 0), QPoint(2, 0)}},
        {"2^31 - 1 x 1, far right", CodedSheet(8, INT32_MAX, 1, blackAtLeft), 3, 1 << 20, QSize(2048, 1),
         {QPoint(0, 0)}, QRect(INT32_MAX - 800, 0, 800, 1), {}},
        {"2^28 x 1", CodedSheet(8, 1 << 28, 1, blackAtLeft), 3, 1 << 17, QSize(2048, 1), {QPoint(0, 0)},
         QRect(1, 0, 600, 1), {QPoint(0, 0), QPoint(1, 0)}},
        {"1 x 2^31 - 1", CodedSheet(8, 1, INT32_MAX, Bytes({1, 1, 0, 1})), 1, 1 << 20, QSize(1, 2048),
         {QPoint(0, 2047)}, QRect(0, INT32_MAX - 500, 1, 500), {QPoint(0, 499)}},
    };
    TempDir dir;
    for (const ClaimCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("claims.bmp", c.file);
        const tavo::viewer::ViewedSheet sheet =
            tavo::viewer::LoadViewedSheet(tavo::SheetRef{path});
        EXPECT_EQ(sheet.figures.BlackPixels, c.black);
        EXPECT_EQ(sheet.overviewFactor, c.overviewFactor);
        EXPECT_EQ(sheet.overview.size(), c.overview);
        EXPECT_EQ(CountedIn(sheet.overview), c.countedInOverview);
        const QImage tile = BuildMarkImage(sheet.picture, c.tile, 1);
        EXPECT_EQ(tile.size(), c.tile.size());
        EXPECT_EQ(CountedIn(tile), c.countedInTile);
    }
}

} // namespace
