// chart-demo [--sheets N] [--sorted] [--distribution] [--size WxH]
//            [--grab OUT.png] [--svg OUT.svg] [--png OUT.png]
// Opens the "Grafico" window over a made-up run of 300 pages (N with
// --sheets): four documents of many pages by writers who ink more or less,
// and files of one sheet each, with what a user would want to find planted
// in it: a blank page (#117, a verso scanned by mistake), a page scanned
// twice as dark as its neighbours (#212) and a file that failed (#67). A
// click on a bar prints the sheet it asks for. --grab saves the window once
// it has settled and quits; --svg and --png write the exported chart and quit.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <random>
#include <string>

#include "chart/chart_canvas.h"
#include "chart/chart_file.h"
#include "chart/chart_window.h"
#include "measure/locale/locale_loader.h"
#include "measure/run/calculation.h"
#include "output/line_file.h"

namespace {

using tavo::chart::ChartRun;
using tavo::chart::ChartSheet;

constexpr std::int32_t kWidth = 2480; // A4 at 300 dpi
constexpr std::int32_t kHeight = 3508;

struct Writer {
    const char* file; // a document of several pages, or nullptr: files of one sheet
    std::int32_t pages;
    double milli;     // about this lisanza, mVoK
};

// 300 pages: four documents and twenty loose sheets.
constexpr Writer kWriters[] = {
    {"lettere-Rossi.tif", 60, 55},
    {nullptr, 20, 65},
    {"diario-Bianchi.tif", 80, 82},
    {"quaderno-Verdi.tif", 100, 70},
    {"appunti-Neri.tif", 40, 96},
};
constexpr std::int32_t kBlank = 117;
constexpr std::int32_t kDark = 212;
constexpr std::int32_t kFailed = 67;

ChartRun MadeUpRun(std::int32_t count)
{
    std::mt19937 random(26);
    const auto noise = [&random] { return static_cast<double>(random() % 20001) / 10000.0 - 1; };
    ChartRun run;
    tavo::PooledCounts counts;
    double lastBlack = 0;
    for (std::int32_t n = 1; n <= count; ++n) {
        // The writers in turn, block after block of 300.
        std::int32_t place = (n - 1) % 300;
        std::size_t w = 0;
        while (place >= kWriters[w].pages)
            place -= kWriters[w++].pages;
        const Writer& writer = kWriters[w];
        const std::int32_t block = (n - 1) / 300;
        ChartSheet sheet;
        sheet.number = n;
        if (writer.file) {
            const std::string prefix = block == 0 ? "" : "lotto" + std::to_string(block + 1) + "/";
            sheet.sheet = {"/home/archivio/scansioni/" + prefix + writer.file, place + 1, writer.pages};
        } else {
            sheet.sheet = {"/home/archivio/scansioni/fogli/foglio-" + std::to_string(n) + ".bmp"};
        }
        sheet.width = kWidth;
        sheet.height = kHeight;
        const double total = double(kWidth) * kHeight;
        double black = writer.milli * (1 + 0.12 * noise()) / 1000 * 0.5 * total;
        if (n == kBlank)
            black = 37; // dust on a blank verso
        if (n == kDark)
            black = 2 * lastBlack;
        lastBlack = black;
        if (n == kFailed) {
            sheet.error = "Bitmap image is not valid.";
        } else {
            sheet.figures = tavo::FormSheetFigures(static_cast<std::int32_t>(black), kWidth, kHeight);
            counts.Add(*sheet.figures);
        }
        run.sheets.push_back(std::move(sheet));
    }
    if (counts.SheetCount() > 0)
        run.pooledDensity = counts.Pool().Density;
    return run;
}

void Settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Lisanza"));
    tavo::LoadLocaleSettings();

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    std::int32_t count = 300;
    bool sorted = false;
    bool distribution = false;
    QSize size;
    QString grab, svg, png;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--sheets") && hasValue) {
            count = arguments[++i].toInt();
        } else if (argument == QLatin1String("--sorted")) {
            sorted = true;
        } else if (argument == QLatin1String("--distribution")) {
            distribution = true;
        } else if (argument == QLatin1String("--size") && hasValue) {
            const QStringList parts = arguments[++i].split(QLatin1Char('x'));
            size = QSize(parts.value(0).toInt(), parts.value(1).toInt());
        } else if (argument == QLatin1String("--grab") && hasValue) {
            grab = arguments[++i];
        } else if (argument == QLatin1String("--svg") && hasValue) {
            svg = arguments[++i];
        } else if (argument == QLatin1String("--png") && hasValue) {
            png = arguments[++i];
        } else {
            std::fprintf(stderr, "usage: chart-demo [--sheets N] [--sorted] [--distribution] "
                                 "[--size WxH] [--grab OUT.png] [--svg OUT.svg] [--png OUT.png]\n");
            return 2;
        }
    }
    if (count < 1) {
        std::fprintf(stderr, "chart-demo: --sheets wants a number above 0\n");
        return 2;
    }

    const ChartRun run = MadeUpRun(count);
    const auto mode = distribution ? tavo::chart::ChartMode::Distribution
                                   : tavo::chart::ChartMode::Sheets;
    if (!svg.isEmpty() || !png.isEmpty()) {
        if (!svg.isEmpty())
            tavo::WriteBytesToFile(svg, tavo::chart::ChartFileBytes(run, mode, sorted,
                                                                   tavo::chart::ChartFormat::Svg));
        if (!png.isEmpty())
            tavo::WriteBytesToFile(png, tavo::chart::ChartFileBytes(run, mode, sorted,
                                                                   tavo::chart::ChartFormat::Png));
        return 0;
    }

    tavo::chart::ChartWindow* window = tavo::chart::OpenChartWindow(nullptr, run);
    if (!window)
        return 1;
    QObject::connect(window, &tavo::chart::ChartWindow::SheetActivated, [&run](int index) {
        const ChartSheet& sheet = run.sheets[static_cast<std::size_t>(index)];
        std::printf("open sheet %d: %s\n", sheet.number, tavo::SheetText(sheet.sheet).c_str());
        std::fflush(stdout);
    });
    if (size.isValid())
        window->resize(size);
    if (distribution)
        window->findChild<QWidget*>(QStringLiteral("distribution"))->setProperty("checked", true);
    if (sorted)
        window->findChild<QWidget*>(QStringLiteral("sort"))->setProperty("checked", true);
    if (grab.isEmpty())
        return QApplication::exec();
    Settle(500);
    return window->grab().save(grab) ? 0 : 1;
}
