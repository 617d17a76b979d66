// The exported SVG in a real browser: headless Chromium takes a screenshot of
// the file as a user would open it, and the bars are where the chart put
// them. Skipped where Chromium is not installed (Debian's chromium package;
// tests/chart/check-in-browser installs it and runs this test).
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <unistd.h>

#include "chart/chart_svg.h"
#include "testing/chart_runs.h"
#include "testing/temp_dir.h"
#include "tests/chart/drawn_bars.h"

namespace tavo::chart {
namespace {

using testing::ArchiveRun;
using testing::ExpectBarsDrawn;
using testing::SmallRun;

QString Chromium()
{
    for (const char* name : {"chromium", "chromium-browser"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// The browser's picture of the SVG file, at the chart's size, one pixel a
// chart pixel; a null image when it took none.
QImage Screenshot(const QString& chromium, const QTemporaryDir& folder, const std::string& svg)
{
    const QString page = folder.filePath(QStringLiteral("chart.svg"));
    tavo::testing::WriteFile(page.toStdString(), svg);
    const QString shot = folder.filePath(QStringLiteral("shot.png"));
    const QSize size = ExportSize().toSize();
    QStringList arguments = {
        QStringLiteral("--headless"),
        QStringLiteral("--disable-gpu"),
        QStringLiteral("--disable-quic"),
        QStringLiteral("--no-first-run"),
        QStringLiteral("--disable-background-networking"),
        QStringLiteral("--disable-component-update"),
        QStringLiteral("--disable-sync"),
        QStringLiteral("--hide-scrollbars"),
        QStringLiteral("--force-device-scale-factor=1"),
        QStringLiteral("--user-data-dir=") + folder.filePath(QStringLiteral("profile")),
        QStringLiteral("--window-size=%1,%2").arg(size.width()).arg(size.height()),
        QStringLiteral("--screenshot=") + shot,
        QUrl::fromLocalFile(page).toString(),
    };
    // Its sandbox needs a user of its own: as root it runs without.
    if (::geteuid() == 0)
        arguments.prepend(QStringLiteral("--no-sandbox"));
    QProcess browser;
    browser.setProcessChannelMode(QProcess::MergedChannels);
    browser.start(chromium, arguments);
    if (!browser.waitForFinished(120000)) {
        browser.kill();
        browser.waitForFinished();
        ADD_FAILURE() << "chromium did not finish within two minutes";
        return {};
    }
    QImage image(shot);
    if (image.isNull())
        ADD_FAILURE() << "chromium took no screenshot:\n" << browser.readAll().toStdString();
    return image.convertToFormat(QImage::Format_RGB32);
}

TEST(ChartBrowserTest, ChromiumShowsTheBarsWhereTheChartPutsThem)
{
    const QString chromium = Chromium();
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed: the SVG was not opened in a browser";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    const ChartRun small = SmallRun();
    const ChartRun archive = ArchiveRun(300, 41, 222);
    for (const ChartRun* run : {&small, &archive}) {
        for (const bool sorted : {false, true}) {
            ChartView view;
            view.sorted = sorted;
            const ChartGeometry geometry = LayOutChart(*run, view, ExportSize());
            const QImage shot = Screenshot(chromium, folder, ChartSvg(*run, ChartMode::Sheets, sorted));
            ASSERT_FALSE(shot.isNull());
            ExpectBarsDrawn(shot, geometry, 1,
                            std::to_string(run->sheets.size()) + " sheets" + (sorted ? ", sorted" : ""));
        }
    }
}

} // namespace
} // namespace tavo::chart
