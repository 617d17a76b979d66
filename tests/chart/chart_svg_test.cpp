/*
 * Checks the SVG export by parsing it back: ChartSvg's bytes go through ReadSvg, and the tests
 * look up shapes by class, compare their coordinates with the run's densities and their titles
 * with the hover texts. The value axis is recovered from the document's own tick labels, so bars
 * and ticks must agree with each other as a reader sees them. Other tests hold the bytes to a
 * stored golden file, feed in names that XML cannot carry as they are, and write the chart to
 * disk.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <map>

#include "chart/chart_svg.h"
#include "chart/chart_texts.h"
#include "measure/errors/error.h"
#include "measure/text/locale_settings.h"
#include "testing/chart_runs.h"
#include "tests/chart/svg_shapes.h"

namespace tavo::chart {
namespace {

using testing::ArchiveRun;
using testing::Failed;
using testing::Measured;
using testing::Pooled;
using testing::ReadSvg;
using testing::SmallRun;
using testing::SvgDocument;
using testing::SvgShape;

class ChartSvgTest : public ::testing::Test {
protected:
    // The locale settings are global, and the golden comparison sets none of its own: a comma left
    // by an earlier test would change its bytes.
    void TearDown() override { SetLocaleSettings(LocaleSettings{}); }
};

// The value axis as the document shows it: where 0 lies and how many pixels
// make a mVoK, read off the first two tick texts left of the plot.
struct ValueAxis {
    double zero = 0;
    double perUnit = 0;
};

// Two ticks fix a straight line. With 200 at y 330 and 400 at y 260, a mVoK is (330 - 260) / 200 =
// 0.35 pixels and 0 lies at 330 + 200 * 0.35 = 400. The 4 taken off each y is the distance from a
// tick to its text's baseline.
ValueAxis ReadValueAxis(const SvgDocument& svg)
{
    std::vector<std::pair<double, double>> ticks; // value, y
    for (const SvgShape& shape : svg.InGroup(QStringLiteral("labels"))) {
        if (shape.attributes.value(QStringLiteral("text-anchor")) == QLatin1String("end") &&
            shape.Number("x") < 60) {
            QString text = shape.text;
            ticks.emplace_back(text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(),
                               shape.Number("y") - 4);
        }
    }
    // Leaves both fields 0, which callers must check before trusting the axis.
    if (ticks.size() < 2)
        return {};
    const auto& [v0, y0] = ticks[0];
    const auto& [v1, y1] = ticks[1];
    return {y0 + v0 * (y0 - y1) / (v1 - v0), (y0 - y1) / (v1 - v0)};
}

TEST_F(ChartSvgTest, EachSheetIsABarAsTallAsItsLisanzaTitledWithTheReportsTexts)
{
    // A comma for the decimals: the titles and ticks follow it, the
    // coordinates do not.
    LocaleSettings comma;
    comma.decimalSeparator = ",";
    SetLocaleSettings(comma);
    const ChartRun run = SmallRun();
    const SvgDocument svg = ReadSvg(ChartSvg(run, ChartMode::Sheets, false));
    ASSERT_TRUE(svg.wellFormed) << svg.error.toStdString();
    EXPECT_EQ(svg.root.value("namespace"), "http://www.w3.org/2000/svg");
    EXPECT_EQ(svg.root.value("width"), "960");
    EXPECT_EQ(svg.root.value("viewBox"), "0 0 960 480");

    const std::vector<SvgShape> bars = svg.OfClass(QStringLiteral("bar"));
    const std::vector<SvgShape> failed = svg.OfClass(QStringLiteral("failed"));
    ASSERT_EQ(bars.size(), 5u);
    ASSERT_EQ(failed.size(), 1u);
    const ValueAxis axis = ReadValueAxis(svg);
    // Stops here when the ticks could not be read; the comparisons below would only report
    // misleading distances.
    ASSERT_GT(axis.perUnit, 0);

    // Index of the next measured bar. It falls behind the sheet's index after the failed sheet,
    // which has a shape of class failed and none of class bar.
    std::size_t next = 0;
    double lastRight = 0;
    for (const ChartSheet& sheet : run.sheets) {
        SCOPED_TRACE(sheet.number);
        if (!sheet.figures) {
            EXPECT_EQ(failed[0].title.toStdString(), SheetHoverText(sheet));
            EXPECT_EQ(failed[0].title,
                      QString("#5 - Nome file: scans/rotta.bmp\nBitmap image is not valid."));
            continue;
        }
        const SvgShape& bar = bars[next++];
        EXPECT_EQ(bar.title.toStdString(), SheetHoverText(sheet));
        // To the pixel, and then some: the figures in the coordinates' two decimals.
        const double value = static_cast<double>(sheet.figures->MilliDensity);
        // y and height are each rounded to two decimals, off by at most 0.005, so their sum can be
        // off by 0.01.
        EXPECT_NEAR(bar.Number("y") + bar.Number("height"), axis.zero, 0.011);
        EXPECT_NEAR(bar.Number("height"), value * axis.perUnit, 0.011);
        // Bars follow list order from left to right and never overlap.
        EXPECT_GT(bar.Number("x"), lastRight);
        lastRight = bar.Number("x") + bar.Number("width");
    }
    EXPECT_EQ(bars[2].title, QString("#3 - Nome file: scans/lettera.tif [pagina 2/3]\n"
                                     "Larghezza immagine: 200px\nAltezza immagine: 100px\n"
                                     "Nero: 3000 px\nTotale: 20000 px\n"
                                     "Rapporto scritto / foglio: 0,15\n"
                                     "Lisanza: 0,3 VoK = 300 mVoK"));
    // The document's pages share a colour, apart from the files of their own.
    EXPECT_EQ(bars[1].attributes["fill"], bars[2].attributes["fill"]);
    // bars[1] to bars[3] are sheets #2 to #4. bars[4] is sheet #6, because the failed #5 is not
    // among the bars.
    EXPECT_EQ(bars[1].attributes["fill"], bars[3].attributes["fill"]);
    EXPECT_NE(bars[0].attributes["fill"], bars[1].attributes["fill"]);
    EXPECT_EQ(bars[0].attributes["fill"], bars[4].attributes["fill"]);
    const std::vector<SvgShape> documents = svg.OfClass(QStringLiteral("document"));
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].title, QString("scans/lettera.tif"));
    // The line under the pages takes their colour, which ties it to its bars.
    EXPECT_EQ(documents[0].attributes["stroke"], bars[1].attributes["fill"]);

    const std::vector<SvgShape> pooled = svg.OfClass(QStringLiteral("pooled"));
    ASSERT_EQ(pooled.size(), 1u);
    EXPECT_NEAR(pooled[0].Number("y1"), axis.zero - static_cast<double>(*run.pooledDensity) * axis.perUnit,
                0.011);
    // Compared exactly: both ends are written from one value, so the line is level.
    EXPECT_EQ(pooled[0].Number("y1"), pooled[0].Number("y2"));
    // (1000 + 2000 + 3000 + 0 + 5000) / 75000 / 0.5 * 1000
    EXPECT_EQ(pooled[0].title, QString("Lisanza media: 293,333333333333 mVoK"));
}

TEST_F(ChartSvgTest, TheSameRunGivesTheSameBytesAsTheGoldenFile)
{
    const std::string svg = ChartSvg(SmallRun(), ChartMode::Sheets, false);
    EXPECT_EQ(svg, ChartSvg(SmallRun(), ChartMode::Sheets, false));
    const QString golden = QStringLiteral(TAVO_TEST_DATA "/chart/small-run.svg");
    // With the variable set the golden file is overwritten first, and the comparison below then
    // reads the new bytes and passes; it proves nothing in that run.
    if (qEnvironmentVariableIsSet("TAVO_WRITE_GOLDEN")) {
        // Local to this block so that it is flushed and closed before the file is opened again for
        // reading.
        QFile file(golden);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(svg));
    }
    QFile file(golden);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << golden.toStdString();
    EXPECT_EQ(svg, file.readAll().toStdString())
        << "the chart of the small run changed; if on purpose, run with TAVO_WRITE_GOLDEN=1";
    // Nothing that would differ from one day or machine to the next.
    for (const char* varying : {"id=", "<script", "<style", "<image", "href"})
        EXPECT_EQ(svg.find(varying), std::string::npos) << varying;
}

TEST_F(ChartSvgTest, NamesWithMarkupControlBytesOrBrokenUtf8StayWellFormed)
{
    // Each name breaks XML in its own way: markup characters need escaping, \x01 is not allowed
    // even when escaped, \xff and \xfe are not UTF-8, and \xef\xbf\xbe is valid UTF-8 for U+FFFE,
    // which XML forbids. The broken name is also that of a two-page document with a failed page,
    // so it passes through those titles too.
    const ChartRun run = Pooled({
        Measured(1, {"a <b> & \"c\" 'd'.bmp"}, 10, 10, 5),
        Measured(2, {"riga\na capo\x01.bmp"}, 10, 10, 5),
        Measured(3, {"rotto-\xff\xfe-\xef\xbf\xbe.bmp", 1, 2}, 10, 10, 5),
        Failed(4, {"rotto-\xff\xfe-\xef\xbf\xbe.bmp", 2, 2}, "TIFF page is not valid."),
    });
    const SvgDocument svg = ReadSvg(ChartSvg(run, ChartMode::Sheets, false));
    ASSERT_TRUE(svg.wellFormed) << svg.error.toStdString();
    const std::vector<SvgShape> bars = svg.OfClass(QStringLiteral("bar"));
    ASSERT_EQ(bars.size(), 3u);
    // The parser has undone the escaping, so the name reads as it was given.
    EXPECT_TRUE(bars[0].title.startsWith("#1 - Nome file: a <b> & \"c\" 'd'.bmp\n"));
    EXPECT_TRUE(bars[1].title.startsWith("#2 - Nome file: riga?a capo?.bmp\n"));
    // The two stray bytes become one replacement character each, the three bytes of U+FFFE a
    // single one.
    EXPECT_TRUE(bars[2].title.startsWith(QString("#3 - Nome file: rotto-\uFFFD\uFFFD-\uFFFD.bmp [pagina 1/2]")))
        << bars[2].title.toStdString();
}

TEST_F(ChartSvgTest, TenThousandSheetsAreTenThousandBars)
{
    // The outliers are given as indices from 0, while titles count from 1: index 9990 is #9991. At
    // 40 pages a document, 9990 = 249 * 40 + 30, hence page 31 of document 250.
    const ChartRun run = ArchiveRun(10000, 10, 9990);
    const std::string bytes = ChartSvg(run, ChartMode::Sheets, false);
    const SvgDocument svg = ReadSvg(bytes);
    ASSERT_TRUE(svg.wellFormed);
    const std::vector<SvgShape> bars = svg.OfClass(QStringLiteral("bar"));
    // Unlike the painted picture, the document keeps a shape for every sheet however thin, so that
    // each can carry its title.
    ASSERT_EQ(bars.size(), 10000u);
    // The dark page is the tallest, the blank one has no height.
    const auto tallest = std::max_element(bars.begin(), bars.end(), [](const SvgShape& a, const SvgShape& b) {
        return a.Number("height") < b.Number("height");
    });
    EXPECT_EQ(tallest - bars.begin(), 9990);
    EXPECT_EQ(bars[10].Number("height"), 0);
    EXPECT_TRUE(bars[9990].title.startsWith("#9991 - Nome file: archivio/registro-250.tif [pagina 31/40]"));
    EXPECT_EQ(svg.OfClass(QStringLiteral("document")).size(), 250u);
}

TEST_F(ChartSvgTest, SortedTheBarsDescendAndTheDistributionTitlesEachBar)
{
    const ChartRun run = SmallRun();
    const SvgDocument sorted = ReadSvg(ChartSvg(run, ChartMode::Sheets, true));
    std::vector<QString> numbers;
    // Higher than any bar, so the first comparison passes.
    double lastHeight = 1e9;
    for (const SvgShape& bar : sorted.OfClass(QStringLiteral("bar"))) {
        // The first word of the title is the sheet's number, which shows the order without relying
        // on positions.
        numbers.push_back(bar.title.section(QLatin1Char(' '), 0, 0));
        EXPECT_LE(bar.Number("height"), lastHeight);
        lastHeight = bar.Number("height");
    }
    EXPECT_EQ(numbers, (std::vector<QString>{"#6", "#1", "#3", "#2", "#4"}));
    EXPECT_TRUE(sorted.OfClass(QStringLiteral("document")).empty());

    const SvgDocument distribution = ReadSvg(ChartSvg(run, ChartMode::Distribution, false));
    ASSERT_TRUE(distribution.wellFormed);
    const std::vector<SvgShape> bins = distribution.OfClass(QStringLiteral("bin"));
    ASSERT_FALSE(bins.empty());
    int counted = 0;
    for (const SvgShape& bin : bins) {
        // "Da 40 a 50 mVoK: 12 fogli" splits into seven words with the count at index 5; the
        // singular "1 foglio" has as many.
        const QStringList words = bin.title.split(QLatin1Char(' '));
        ASSERT_EQ(words.size(), 7) << bin.title.toStdString(); // Da A a B mVoK: N fogli
        counted += words[5].toInt();
    }
    // Five of the six sheets: the failed one has no density and belongs to no bin.
    EXPECT_EQ(counted, 5);
    EXPECT_TRUE(distribution.OfClass(QStringLiteral("bar")).empty());
    const std::vector<SvgShape> pooled = distribution.OfClass(QStringLiteral("pooled"));
    ASSERT_EQ(pooled.size(), 1u);
    // The value axis is horizontal here, so the pooled line stands upright.
    EXPECT_EQ(pooled[0].Number("x1"), pooled[0].Number("x2"));
}

TEST_F(ChartSvgTest, TheFileIsWrittenAsTheReportIs)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath("grafico.svg").toStdString();
    WriteChartSvgFile(path, SmallRun());
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Written without a mode or order, the file holds the chart of sheets in list order, byte for
    // byte.
    EXPECT_EQ(file.readAll().toStdString(), ChartSvg(SmallRun(), ChartMode::Sheets, false));

    // The folder "no" does not exist. The writer has to report that with the path in the message,
    // not create the folder or return quietly.
    const std::string missing = folder.filePath("no/grafico.svg").toStdString();
    try {
        WriteChartSvgFile(missing, SmallRun());
        // Reached only if nothing was thrown; without it a silent failure to write would pass.
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot create file " + missing);
    }
}

} // namespace
} // namespace tavo::chart
