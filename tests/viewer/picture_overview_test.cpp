#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>

#include <filesystem>
#include <random>
#include <stop_token>

#include "measure/sheet_kind.h"
#include "measure/sheet_rows.h"
#include "testing/sheet_test_support.h"
#include "viewer/load_stop.h"
#include "viewer/mark_image.h"
#include "viewer/picture_overview.h"
#include "viewer/shown_orientation.h"
#include "viewer/viewed_sheet.h"

using tavo::SheetPicture;
using tavo::testing::Mask;
using tavo::testing::Rgb24Sheet;
using tavo::testing::SheetForm;
using tavo::testing::TempDir;
using tavo::viewer::BuildPictureOverview;
using tavo::viewer::LoadPicturePreview;

namespace {

using Rows = std::vector<std::vector<std::uint32_t>>; // 0xRRGGBB, top row first

SheetPicture Load(const std::string& path)
{
    SheetPicture picture;
    tavo::LoadSheet(picture, path);
    return picture;
}

Rows RandomColours(int width, int height)
{
    std::mt19937 random(7);
    Rows rows(static_cast<std::size_t>(height),
              std::vector<std::uint32_t>(static_cast<std::size_t>(width)));
    for (auto& row : rows)
        for (auto& colour : row)
            colour = random() & 0xFFFFFF;
    return rows;
}

// The mean colour of the block at (column, row), worked out the plain way.
QRgb BlockMean(const Rows& rows, int factor, int column, int row)
{
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows.front().size());
    std::uint64_t sums[3] = {0, 0, 0};
    std::uint64_t pixels = 0;
    for (int y = row * factor; y < std::min(height, (row + 1) * factor); ++y)
        for (int x = column * factor; x < std::min(width, (column + 1) * factor); ++x) {
            const std::uint32_t colour = rows[std::size_t(y)][std::size_t(x)];
            for (int channel = 0; channel < 3; ++channel)
                sums[channel] += colour >> (16 - 8 * channel) & 0xFF;
            ++pixels;
        }
    const auto mean = [pixels](std::uint64_t sum) { return int((sum + pixels / 2) / pixels); };
    return qRgb(mean(sums[0]), mean(sums[1]), mean(sums[2]));
}

} // namespace

// Every pixel of the overview is its block's mean colour, the cut blocks at
// the right and bottom edges included, and blocks larger than the sheet.
TEST(PictureOverview, EachPixelIsTheMeanOfItsBlock)
{
    const struct {
        QSize size;
        std::vector<int> factors;
    } cases[] = {
        {QSize(7, 5), {1, 2, 3, 5, 7, 8}},
        {QSize(3, 700), {258, 300, 700, 1000}},
    };
    TempDir dir;
    for (const auto& sheet : cases) {
        const int width = sheet.size.width();
        const int height = sheet.size.height();
        const Rows rows = RandomColours(width, height);
        const SheetPicture picture = Load(dir.Write("colours.bmp", Rgb24Sheet(rows)));
        for (const int factor : sheet.factors) {
            SCOPED_TRACE(factor);
            const QImage image = BuildPictureOverview(picture, factor);
            ASSERT_EQ(image.size(),
                      QSize((width + factor - 1) / factor, (height + factor - 1) / factor));
            for (int row = 0; row < image.height(); ++row)
                for (int column = 0; column < image.width(); ++column)
                    EXPECT_EQ(image.pixel(column, row), BlockMean(rows, factor, column, row))
                        << column << "," << row;
        }
    }
}

// At factor 1 the overview is the sheet as the count reads it, in every form:
// a counted pixel is black, no other is, and a pixel the run-length codes
// leave unset is white paper.
TEST(PictureOverview, AtFullSizeItIsTheSheetAsTheCountReadsIt)
{
    Mask mask = Mask::Blank(37, 9);
    for (int i = 0; i < 37; i += 3)
        mask.black[std::size_t(i % 9) * 37 + std::size_t(i)] = true;
    TempDir dir;
    for (const SheetForm form : tavo::testing::AllSheetForms()) {
        SCOPED_TRACE(tavo::testing::SheetFormName(form));
        const SheetPicture picture =
            Load(dir.Write("form.bmp", tavo::testing::WriteSheet(mask, form)));
        const QImage image = BuildPictureOverview(picture, 1);
        ASSERT_EQ(image.size(), QSize(37, 9));
        tavo::VisitSheetRows(picture, [&](std::int32_t y, std::span<const std::uint32_t> colours) {
            for (int x = 0; x < 37; ++x) {
                const std::uint32_t read = colours[std::size_t(x)];
                const QRgb expected =
                    (read >> 24) != 0 ? qRgb(255, 255, 255) : (0xFF000000u | read);
                ASSERT_EQ(image.pixel(x, y), expected) << x << "," << y;
                ASSERT_EQ(qGray(image.pixel(x, y)) == 0 && read == 0, mask.at(x, y))
                    << x << "," << y;
            }
        });
    }
}

TEST(PicturePreview, ReducedToTheLongSideWithTheSheetsOwnSize)
{
    TempDir dir;
    const Rows rows(10, std::vector<std::uint32_t>(300, 0x336699));
    const std::string path = dir.Write("wide.bmp", Rgb24Sheet(rows));
    const tavo::viewer::PicturePreviewData preview = LoadPicturePreview(path, 128);
    EXPECT_EQ(preview.sheetSize, QSize(300, 10));
    EXPECT_EQ(preview.picture.size(), QSize(100, 4)); // factor 3
    EXPECT_EQ(preview.picture.pixel(99, 3), qRgb(0x33, 0x66, 0x99));
}

// Only what loads as a picture shows; what loads without a bitmap of its own
// (an icon) is drawn by Qt; damaged pixels show nothing, as the count fails.
TEST(PicturePreview, WhatDoesNotLoadShowsNothing)
{
    TempDir dir;
    const std::string good = Rgb24Sheet(Rows(4, std::vector<std::uint32_t>(4, 0xFFFFFF)));
    const struct {
        const char* name;
        std::string bytes;
        bool shown;
    } cases[] = {
        {"sheet.bmp", good, true},
        {"named.png", good, false},
        {"cut.bmp", good.substr(0, good.size() - 5), false},
        {"empty.bmp", "", false},
        {"junk.bmp", "BM and then nothing of use", false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const std::string path = dir.Write(entry.name, entry.bytes);
        const tavo::viewer::PicturePreviewData preview = LoadPicturePreview(path);
        EXPECT_EQ(!preview.picture.isNull(), entry.shown);
        EXPECT_EQ(!preview.sheetSize.isEmpty(), entry.shown);
    }
    EXPECT_TRUE(LoadPicturePreview(dir.Path("missing.bmp")).picture.isNull());

    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    const QString iconPath = QString::fromStdString(dir.Path("app.ico"));
    if (!icon.save(iconPath, "ICO"))
        GTEST_SKIP() << "no icon writer";
    const tavo::viewer::PicturePreviewData preview =
        LoadPicturePreview(QFile::encodeName(iconPath).toStdString());
    EXPECT_EQ(preview.sheetSize, QSize(16, 16));
    EXPECT_EQ(preview.picture.size(), QSize(16, 16));
}

// Every file of the writers' tables that the count measures previews, at the
// size the count loads it with, and its preview is the picture the count reads.
// A stopped load ends at the next step of every reader: the preview, the
// viewer's opening and a tile of it give nothing but LoadStopped.
TEST(PicturePreview, EverySheetOfTheWritersTablesPreviews)
{
    namespace fs = std::filesystem;
    using tavo::viewer::LoadStopped;
    std::stop_source stopSource;
    stopSource.request_stop();
    const std::stop_token stopped = stopSource.get_token();
    int files = 0;
    for (const char* table :
         {"bmp-writers", "tiff-writers", "png-writers", "jpeg-writers", "pdf-writers"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(TAVO_TEST_DATA) / table)) {
            const std::string path = entry.path().string();
            const tavo::SheetFormat* format = tavo::FormatOf(tavo::KindOfPath(path));
            if (format == nullptr || !format->measured)
                continue;
            SCOPED_TRACE(path);
            SheetPicture picture;
            try {
                tavo::LoadSheet(picture, path);
                tavo::CountWrittenPixels(picture, [] {});
            } catch (const std::exception&) {
                continue; // not a sheet the count measures
            }
            ++files;
            const tavo::viewer::PicturePreviewData preview = LoadPicturePreview(path);
            ASSERT_FALSE(preview.picture.isNull());
            // A JPEG upright, as its EXIF orientation says.
            const tavo::viewer::ShownOrientation orientation(
                tavo::SheetOrientation(picture), QSize(picture.Width(), picture.Height()));
            EXPECT_EQ(preview.sheetSize, orientation.ShownSize());
            EXPECT_EQ(preview.picture, orientation.Turned(BuildPictureOverview(picture, 1)));

            EXPECT_THROW(LoadPicturePreview(path, tavo::viewer::kOverviewLongSide, stopped),
                         LoadStopped);
            EXPECT_THROW(tavo::viewer::LoadViewedSheet(tavo::SheetRef{path}, stopped), LoadStopped);
            EXPECT_THROW(tavo::viewer::BuildMarkImage(
                             picture, QRect(0, 0, picture.Width(), picture.Height()), 1, stopped),
                         LoadStopped);
        }
    }
    EXPECT_GT(files, 150);
}
