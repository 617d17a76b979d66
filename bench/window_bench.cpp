// How the main window copes with a long calculation: the sheets are dropped on
// the list, "Calcola" is pressed, and a 10 ms timer records the longest time the
// event loop went without service until the run finished; five times. The same
// sheets are then measured five times by lisanza-report, for the time of the
// run without a window, and the medians are compared.
//
//   window_bench LISANZA_REPORT SHEET...
//
// Run it offscreen (QT_QPA_PLATFORM=offscreen) or on a display.

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/frmMainUnit.h"
#include "measure/locale/locale_loader.h"
#include "testing/scratch_settings.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_bench LISANZA_REPORT SHEET...\n");
        return 2;
    }
    tavo::LoadLocaleSettings();
    const tavo::testing::ScratchSettings settings; // the user's own are left alone
    tavo::TfrmMain window;
    window.show();

    QMimeData dropped;
    QList<QUrl> urls;
    QStringList sheets;
    for (int i = 2; i < argc; ++i) {
        sheets << QString::fromLocal8Bit(argv[i]);
        urls << QUrl::fromLocalFile(sheets.back());
    }
    dropped.setUrls(urls);
    const QPoint at = window.lista->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.lista->viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.lista->viewport(), &drop);
    if (window.lista->topLevelItemCount() != sheets.size()) {
        std::fprintf(stderr, "window_bench: the list took %d of %lld sheets\n",
            window.lista->topLevelItemCount(), static_cast<long long>(sheets.size()));
        return 1;
    }

    // Each side runs kRuns times; the medians are compared, the longest gap
    // is the longest of all the window's runs.
    constexpr int kRuns = 5;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    qint64 longestGapEnd = 0; // into its run
    long ticks = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (now - lastTick > longestGap) {
            longestGap = now - lastTick;
            longestGapEnd = now;
        }
        lastTick = now;
        ++ticks;
    });
    QObject::connect(&window, &tavo::TfrmMain::CalculationFinished, &application,
                     &QApplication::quit);

    // The window is up and settled before the first press, as it is for a user.
    QTimer::singleShot(200, &application, &QApplication::quit);
    application.exec();

    std::vector<double> windowMs;
    for (int run = 0; run < kRuns; ++run) {
        clock.start();
        lastTick = 0;
        ticker.start(10);
        window.BitBtn1->click();
        application.exec();
        windowMs.push_back(clock.nsecsElapsed() / 1e6);
        ticker.stop();
    }

    std::vector<double> headlessMs;
    int exitCode = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer headless;
        headless.start();
        QProcess report;
        report.setStandardOutputFile(QProcess::nullDevice());
        report.start(QString::fromLocal8Bit(argv[1]), sheets);
        report.waitForFinished(-1);
        headlessMs.push_back(headless.nsecsElapsed() / 1e6);
        exitCode = std::max(exitCode, report.exitCode());
    }

    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("sheets: %lld, runs: %d each\n", static_cast<long long>(sheets.size()), kRuns);
    std::printf("window run: median %.1f ms, longest event-loop gap: %.1f ms over %ld ticks"
        " (ending %.1f ms into its run)\n", median(windowMs), longestGap / 1e6, ticks, longestGapEnd / 1e6);
    std::printf("lisanza-report: median %.1f ms (exit %d); window / headless: %.2f\n",
        median(headlessMs), exitCode, median(windowMs) / median(headlessMs));
    return 0;
}
