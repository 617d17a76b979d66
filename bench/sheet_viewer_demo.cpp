// sheet-viewer-demo SHEET.bmp [--size WxH] [--zoom fit|1:1|SCALE] [--centre X,Y]
//                             [--grab OUT.png] [--time] [--open-only]
//                             [--threshold black|N|otsu|otsu-pooled]
// Opens the sheet viewer on one file, as the main window does on a double
// click. --grab saves the window once the view has settled and quits; --time
// prints how long the opening took and the process's peak memory, then quits;
// with --open-only it quits then, without timing the opening's steps once more.
// --threshold opens it under an ink rule, as the main window's "Soglia" does;
// timed, the threshold is then moved 20 down on the histogram, and the time
// to the figures and to the marks drawn again is printed.
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <QFile>

#include "measure/locale/locale_loader.h"
#include "measure/sheet.h"
#include "viewer/luma_histogram_view.h"
#include "viewer/sheet_view.h"
#include "viewer/sheet_viewer.h"
#include "viewer/sheet_viewer_window.h"
#include "viewer/viewed_sheet.h"

namespace {

tavo::viewer::SheetViewerWindow* OpenedWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<tavo::viewer::SheetViewerWindow*>(widget))
            return window;
    return nullptr;
}

// The processor time of the whole process (every thread) so far; on a busy
// machine it says more than the wall time.
long long ProcessorMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

long PeakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs the event loop for a while, so that the view paints and decodes its tile.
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
    QString path, zoom = QStringLiteral("fit"), grab;
    QSize size;
    QPointF centre(-1, -1);
    bool time = false;
    bool openOnly = false;
    tavo::ThresholdRule rule;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--size") && hasValue) {
            const QStringList parts = arguments[++i].split(QLatin1Char('x'));
            size = QSize(parts.value(0).toInt(), parts.value(1).toInt());
        } else if (argument == QLatin1String("--zoom") && hasValue) {
            zoom = arguments[++i];
        } else if (argument == QLatin1String("--centre") && hasValue) {
            const QStringList parts = arguments[++i].split(QLatin1Char(','));
            centre = QPointF(parts.value(0).toDouble(), parts.value(1).toDouble());
        } else if (argument == QLatin1String("--grab") && hasValue) {
            grab = arguments[++i];
        } else if (argument == QLatin1String("--time")) {
            time = true;
        } else if (argument == QLatin1String("--open-only")) {
            openOnly = true;
        } else if (argument == QLatin1String("--threshold") && hasValue) {
            const auto named = tavo::ThresholdRuleNamed(arguments[++i].toStdString());
            if (!named) {
                std::fprintf(stderr, "sheet-viewer-demo: unknown threshold rule\n");
                return 2;
            }
            rule = *named;
        } else {
            path = argument;
        }
    }
    if (path.isEmpty()) {
        std::fprintf(stderr, "usage: sheet-viewer-demo SHEET.bmp [--size WxH] [--zoom fit|1:1|SCALE]"
                             " [--centre X,Y] [--grab OUT.png] [--time]\n");
        return 2;
    }

    // Timed, a sheet that fails shows the default error box: it is closed as
    // soon as it shows, and the run ends there (exit 1, no window).
    QTimer closer;
    if (time) {
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                std::printf("error box shown\n");
                box->close();
            }
        });
        closer.start(20);
    }
    QElapsedTimer timer;
    timer.start();
    const long long openFrom = ProcessorMs();
    tavo::OpenSheetViewer(nullptr, tavo::SheetRef{QFile::encodeName(path).toStdString()}, rule);
    QPointer<tavo::viewer::SheetViewerWindow> window = OpenedWindow();
    // The window opens at once and loads the sheet off its thread; a sheet
    // that fails closes it. Waiting blocks until an event comes, as the
    // application's own loop does, so that the processor time is the load's.
    while (window && !window->View())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const qint64 openedMs = timer.elapsed();
    const long long openedProcessorMs = ProcessorMs() - openFrom;
    if (!window)
        return 1;
    if (size.isValid())
        window->resize(size);
    QApplication::processEvents();
    const qint64 shownMs = timer.elapsed();

    tavo::viewer::SheetView* view = window->View();
    if (zoom == QLatin1String("1:1"))
        view->ShowActualSize();
    else if (zoom != QLatin1String("fit"))
        view->SetScale(zoom.toDouble(), QRectF(view->viewport()->rect()).center());
    if (centre.x() >= 0)
        view->CentreOn(centre);

    if (time) {
        const long afterOpenKiB = PeakMemoryKiB();
        // Zoomed in beyond the overview, the view decodes a tile (after a short
        // pause meant for a run of wheel steps).
        timer.restart();
        const int overviewFactor = view->Sheet().overviewFactor;
        while (zoom != QLatin1String("fit") && view->ShownFactor() >= overviewFactor && timer.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (zoom != QLatin1String("fit"))
            std::printf("zoomed view's tile: %lld ms after the zoom\n", static_cast<long long>(timer.elapsed()));
        std::printf("open (load, count, figures, overview, window): %lld ms, processor %lld ms\n"
                    "open and first paint: %lld ms\n"
                    "peak memory after opening: %ld KiB\n"
                    "peak memory after zooming: %ld KiB (shown factor %d)\n",
                    static_cast<long long>(openedMs), openedProcessorMs, static_cast<long long>(shownMs),
                    afterOpenKiB,
                    PeakMemoryKiB(), view->ShownFactor());
        if (tavo::viewer::LumaHistogramView* histogram = window->Histogram()) {
            timer.restart();
            histogram->SetThreshold(std::max(histogram->Threshold() - 20, 0));
            const qint64 figuresMs = timer.elapsed();
            while (window->Remarking())
                QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            std::printf("threshold moved to %d: figures in %lld ms, marks and profiles in %lld ms\n",
                        histogram->Threshold(), static_cast<long long>(figuresMs),
                        static_cast<long long>(timer.elapsed()));
        }
        if (openOnly)
            return 0;
        // The opening's steps once more, one by one (the file is in the cache by now).
        tavo::SheetPicture picture;
        QElapsedTimer step;
        step.start();
        long long stepFrom = ProcessorMs();
        const auto processor = [&stepFrom] {
            const long long now = ProcessorMs();
            const long long spent = now - stepFrom;
            stepFrom = now;
            return spent;
        };
        tavo::LoadSheet(picture, QFile::encodeName(path).toStdString());
        const qint64 loadMs = step.restart();
        processor();
        tavo::CountWrittenPixels(picture, [] {});
        const qint64 countMs = step.restart();
        const long long countProcessorMs = processor();
        // What the viewer does once loaded, in one visit of the pixels.
        const tavo::viewer::ViewedSheet viewed =
            tavo::viewer::ViewLoadedSheet(tavo::SheetRef{QFile::encodeName(path).toStdString()}, picture);
        const qint64 viewMs = step.restart();
        const long long viewProcessorMs = processor();
        std::printf("steps: load %lld ms, count %lld ms (processor %lld ms), count with overview"
                    " and ink profiles %lld ms (processor %lld ms; %d x %d, factor %d)\n",
                    static_cast<long long>(loadMs), static_cast<long long>(countMs), countProcessorMs,
                    static_cast<long long>(viewMs), viewProcessorMs, viewed.overview.width(),
                    viewed.overview.height(), viewed.overviewFactor);
        return 0;
    }
    if (!grab.isEmpty()) {
        Settle(800);
        return window->grab().save(grab) ? 0 : 1;
    }
    return application.exec();
}
