// The chart drawn twice from its one geometry: by our painter (the window and
// the PNG) and, from the SVG document, by Qt SVG's renderer, a reader of SVG
// that is not ours.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "chart/chart_painter.h"
#include "chart/chart_svg.h"
#include "testing/chart_runs.h"
#include "tests/chart/drawn_bars.h"

namespace tavo::chart {
namespace {

using testing::ArchiveRun;
using testing::ExpectBarsDrawn;
using testing::SmallRun;

class ChartRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "chart_render_test";
        static char* argv[] = {name, nullptr};
        // No display: Qt's offscreen platform still has the fonts.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication application(argc, argv);
    }
};

QImage RenderSvg(const std::string& svg, double scale)
{
    QSvgRenderer renderer(QByteArray::fromStdString(svg));
    QImage image((ExportSize() * scale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

ChartGeometry SheetsGeometry(const ChartRun& run, bool sorted)
{
    ChartView view;
    view.sorted = sorted;
    return LayOutChart(run, view, ExportSize());
}

TEST_F(ChartRenderTest, OurPictureAndQtSvgsShowTheSameBars)
{
    const ChartRun run = SmallRun();
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted" : "list order");
        const ChartGeometry geometry = SheetsGeometry(run, sorted);
        for (const double scale : {1.0, 2.0}) {
            ExpectBarsDrawn(ChartImage(run, ChartMode::Sheets, sorted, ExportSize(), scale),
                            geometry, scale, "painter x" + std::to_string(int(scale)));
            ExpectBarsDrawn(RenderSvg(ChartSvg(run, ChartMode::Sheets, sorted), scale), geometry,
                            scale, "Qt SVG x" + std::to_string(int(scale)));
        }
    }
}

// The PNG is the picture the painter draws, twice as fine as the chart's pixels.
TEST_F(ChartRenderTest, ThePngIsThePaintersPicture)
{
    const ChartRun run = SmallRun();
    QImage png;
    ASSERT_TRUE(png.loadFromData(QByteArray::fromStdString(ChartPng(run, ChartMode::Sheets, false)),
                                 "PNG"));
    EXPECT_EQ(png.size(), QSize(1920, 960));
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32),
              ChartImage(run, ChartMode::Sheets, false).convertToFormat(QImage::Format_RGB32));
}

// 10,000 sheets on 880 pixels: the blank page and the dark page stand out of
// the area as a notch and a spike, in the picture and in Qt SVG's rendering.
TEST_F(ChartRenderTest, AmongTenThousandSheetsTheOutliersShow)
{
    constexpr std::int32_t kBlank = 2500;
    constexpr std::int32_t kDark = 6000;
    const ChartRun run = ArchiveRun(10000, kBlank, kDark);
    const ChartGeometry geometry = SheetsGeometry(run, false);
    const ChartBar& dark = geometry.bars[kDark];
    const ChartBar& blank = geometry.bars[kBlank];
    const ChartBar& neighbour = geometry.bars[kDark + 200];
    const QImage pictures[] = {
        ChartImage(run, ChartMode::Sheets, false, ExportSize(), 1),
        RenderSvg(ChartSvg(run, ChartMode::Sheets, false), 1),
    };
    for (const QImage& image : pictures) {
        const auto pixel = [&](double x, double y) {
            return image.pixel(static_cast<int>(x), static_cast<int>(y));
        };
        // Halfway up the dark page, its column is coloured, the next ones are not.
        const double y = (dark.rect.top() + neighbour.rect.top()) / 2;
        const double x = dark.rect.center().x();
        EXPECT_GT(testing::Distance(pixel(x, y), kBackgroundColour), 20) << "the dark page's spike";
        EXPECT_LE(testing::Distance(pixel(x + 6, y), kBackgroundColour), 30) << "beside it";
        EXPECT_GT(testing::Distance(pixel(neighbour.rect.center().x(), neighbour.rect.top() + 3),
                                    kBackgroundColour), 20);
        // At the blank page's foot the column is paler than its neighbours'.
        const double foot = geometry.plot.bottom() - 3;
        const QColor atBlank(pixel(blank.rect.center().x(), foot));
        const QColor beside(pixel(blank.rect.center().x() + 6, foot));
        EXPECT_GT(atBlank.lightness(), beside.lightness() + 15) << "the blank page's notch";
    }
}

} // namespace
} // namespace tavo::chart
