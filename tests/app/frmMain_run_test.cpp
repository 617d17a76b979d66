// A run in the main window: the report and result it shows, the commands it
// holds, the progress bar, a sheet it stops on, and a window that keeps
// answering meanwhile, with or without a worker thread.

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <system_error>
#include <thread>

#include "app/calculation_runner.h"
#include "app/frmMainUnit.h"
#include "app/report_box.h"
#include "testing/dialog_answers.h"
#include "testing/main_window_test.h"
#include "testing/main_window_steps.h"
#include "testing/modal_answer.h"

using tavo::TfrmMain;
using namespace tavo::testing;

class TfrmMainRunTest : public MainWindowTest {
    Q_OBJECT

private slots:
    void fullCalculation();
    void failingSecondSheet();
    void aFailedSheetIsShownInTheList();
    void progressKeepsItsPositionUntilTheFirstSheet();
    void eventLoopKeepsTickingDuringARun();
    void withoutAWorkerTheRunGoesOnTheWindowsThread();
};

void TfrmMainRunTest::fullCalculation()
{
    TfrmMain& w = fixture_.Window();
    const QString first = fixture_.Sheet(QStringLiteral("first.bmp"), 100, 100, 1000);
    const QString second = fixture_.Sheet(QStringLiteral("second.bmp"), 200, 100, 0);
    fixture_.AddThroughDialog(QStringLiteral("\"first.bmp\" \"second.bmp\""),
                              fixture_.FolderPath());
    QCOMPARE(Column(w.lista, 1), (QStringList{first, second}));

    w.cbsorg->setCurrentIndex(3);
    QSignalSpy finished(&w, &TfrmMain::CalculationFinished);
    w.BitBtn1->click();
    // A pick while the run goes on: the run ends after it, so it keeps this code.
    w.cbsorg->setCurrentIndex(4);
    // The list commands and "Calcola" wait for the run's end.
    for (QWidget* command :
         {static_cast<QWidget*>(w.BitBtn1), static_cast<QWidget*>(w.Button1),
          static_cast<QWidget*>(w.SpeedButton1), static_cast<QWidget*>(w.SpeedButton2)}) {
        QVERIFY(!command->isEnabled());
    }
    QVERIFY(finished.count() == 1 || finished.wait(30000));

    const QStringList report = ReportLines(*w.mem);
    QCOMPARE(report.size(), 9 + 10 * 2);
    QCOMPARE(report[4], QStringLiteral("N. di files processati: 2"));
    QCOMPARE(report[6], QStringLiteral("#1 - Nome file: ") + first);
    QCOMPARE(report[9], QStringLiteral("Nero: 1000 px"));
    QCOMPARE(report[16], QStringLiteral("#2 - Nome file: ") + second);
    QCOMPARE(report[17], QStringLiteral("Larghezza immagine: 200px"));
    QVERIFY(report.last().startsWith(QStringLiteral("Lisanza media: 66.66666666666")));
    QCOMPARE(report.last(), QStringLiteral("Lisanza media: ") + w.lrend->text());
    QVERIFY(w.lrend->text().endsWith(QStringLiteral(" mVoK")));
    QCOMPARE(w.mem->toPlainText(), report.join(QLatin1Char('\n')));
    QCOMPARE(w.lprog->text(), QStringLiteral("Finito."));
    QCOMPARE(w.pbar->maximum(), 2);
    QCOMPARE(w.pbar->value(), 2);
    QVERIFY(w.sbut->isEnabled());
    QVERIFY(w.sbut2->isEnabled());
    for (QWidget* command :
         {static_cast<QWidget*>(w.BitBtn1), static_cast<QWidget*>(w.Button1),
          static_cast<QWidget*>(w.SpeedButton1), static_cast<QWidget*>(w.SpeedButton2)}) {
        QVERIFY(command->isEnabled());
    }
    const MainWindowFixture::StoredResult stored = fixture_.Stored();
    QCOMPARE(stored.pageCount, 2);
    QVERIFY(stored.density > 66.66L && stored.density < 66.67L);
    QCOMPARE(stored.writtenMpx, 0.001L);
    QCOMPARE(stored.sheetCode, std::string("R10"));
}

void TfrmMainRunTest::failingSecondSheet()
{
    TfrmMain& w = fixture_.Window();
    fixture_.Sheet(QStringLiteral("s1.bmp"), 10, 10, 5);
    const QString second = fixture_.Sheet(QStringLiteral("s2.bmp"), 10, 10, 5);
    fixture_.Sheet(QStringLiteral("s3.bmp"), 10, 10, 5);
    fixture_.AddThroughDialog(QStringLiteral("\"s1.bmp\" \"s2.bmp\" \"s3.bmp\""),
                              fixture_.FolderPath());
    QCOMPARE(w.lista->topLevelItemCount(), 3);
    QVERIFY(QFile::remove(second)); // gone before the calculation reaches it

    QVERIFY(fixture_.Calculate());
    QCOMPARE(fixture_.DefaultErrors().size(), 1);
    QVERIFY(fixture_.DefaultErrors().first().contains(QStringLiteral("s2.bmp")));
    // The box came after the report so far: the header and sheet 1's block.
    QCOMPARE(fixture_.Shell().reportLinesAtBox, std::vector<std::size_t>{6 + 10});
    QCOMPARE(w.mem->Lines().size(), std::size_t(6 + 10));
    // The status names the sheet, and its row is selected.
    QCOMPARE(w.lprog->text(), QStringLiteral("Errore nell'immagine 2 di 3: s2.bmp"));
    QCOMPARE(w.lista->currentItem(), w.lista->topLevelItem(1));
    QCOMPARE(w.pbar->value(), 1);
    QCOMPARE(w.lrend->text(), QStringLiteral("0 mVok"));
    QVERIFY(!w.sbut->isEnabled());
    QVERIFY(!w.sbut2->isEnabled());
    QCOMPARE(fixture_.Stored().pageCount, 0);
    QCOMPARE(fixture_.Stored().sheetCode, std::string());
    QVERIFY(w.BitBtn1->isEnabled() && w.Button1->isEnabled());
}

// A run that stops on a sheet leaves that sheet's row selected and in view,
// and the status names its number and file; the box still says why.
void TfrmMainRunTest::aFailedSheetIsShownInTheList()
{
    TfrmMain& w = fixture_.Window();
    QStringList names;
    for (int i = 1; i <= 30; ++i) {
        names << QStringLiteral("\"s%1.bmp\"").arg(i);
        fixture_.Sheet(QStringLiteral("s%1.bmp").arg(i), 3, 3, 1);
    }
    const QString damaged = fixture_.File(QStringLiteral("s25.bmp"));
    fixture_.AddThroughDialog(names.join(QLatin1Char(' ')), fixture_.FolderPath());
    QCOMPARE(w.lista->topLevelItemCount(), 30);
    QFile cut(damaged);
    QVERIFY(cut.open(QIODevice::WriteOnly) && cut.write("BM") == 2);
    cut.close();
    fixture_.ClickRow(0);
    QCOMPARE(w.lista->verticalScrollBar()->value(), 0);

    QVERIFY(fixture_.Calculate());
    QCOMPARE(fixture_.DefaultErrors(), QStringList{QStringLiteral("Stream read error.")});
    QCOMPARE(w.lista->currentItem(), w.lista->topLevelItem(24));
    QVERIFY(w.lista->topLevelItem(24)->isSelected());
    QCOMPARE(fixture_.SelectedIndex(), 24);
    const QRect row = w.lista->visualItemRect(w.lista->topLevelItem(24));
    QVERIFY(row.top() >= 0 && row.bottom() < w.lista->viewport()->height());
    QCOMPARE(w.lprog->text(), QStringLiteral("Errore nell'immagine 25 di 30: s25.bmp"));
    // The row can go at once, with Canc.
    QApplication::setActiveWindow(&w);
    w.lista->setFocus();
    QTest::keyClick(w.lista, Qt::Key_Delete);
    QCOMPARE(w.lista->topLevelItemCount(), 29);
    QCOMPARE(w.lista->topLevelItem(24)->text(0), QStringLiteral("26"));
}

// The bar keeps its position until the run's first sheet is complete, also
// when the new run has fewer sheets than that position.
void TfrmMainRunTest::progressKeepsItsPositionUntilTheFirstSheet()
{
    TfrmMain& w = fixture_.Window();
    fixture_.Sheet(QStringLiteral("small.bmp"), 2, 2, 1);
    fixture_.AddThroughDialog(QStringLiteral("\"small.bmp\" ").repeated(3), fixture_.FolderPath());
    QVERIFY(fixture_.Calculate());
    QCOMPARE(w.pbar->value(), 3);

    // A run whose first sheet fails leaves the bar as it was.
    w.SpeedButton1->click();
    fixture_.AddThroughDialog(QStringLiteral("\"gone.bmp\" \"small.bmp\""), fixture_.FolderPath());
    QVERIFY(fixture_.Calculate());
    QCOMPARE(fixture_.DefaultErrors().size(), 1);
    QCOMPARE(w.pbar->value(), 3);
    QCOMPARE(w.pbar->maximum(), 3);

    // A run of two: the bar goes from 3 straight to 1 (unless the second sheet
    // follows too fast to be seen), then 2. It is looked at every millisecond,
    // so an emptied bar before the first sheet is complete would be seen.
    w.SpeedButton1->click();
    fixture_.Sheet(QStringLiteral("large.bmp"), 2500, 2500, 1000);
    fixture_.AddThroughDialog(QStringLiteral("\"large.bmp\" \"large.bmp\""), fixture_.FolderPath());
    QList<int> seen{w.pbar->value()};
    QTimer look;
    look.setInterval(1);
    connect(&look, &QTimer::timeout, [&] {
        if (w.pbar->value() != seen.last()) {
            seen << w.pbar->value();
        }
    });
    look.start();
    QVERIFY(fixture_.Calculate());
    look.stop();
    if (w.pbar->value() != seen.last()) {
        seen << w.pbar->value();
    }
    QCOMPARE(seen.first(), 3);
    for (int position : seen.mid(1)) {
        QVERIFY2(position == 1 || position == 2, qPrintable(QString::number(position)));
    }
    QCOMPARE(seen.last(), 2);
    QCOMPARE(w.pbar->maximum(), 2);
}

// The window stays responsive during a run: the longest gap between two ticks
// of a 5 ms timer is reported, not asserted.
void TfrmMainRunTest::eventLoopKeepsTickingDuringARun()
{
    TfrmMain& w = fixture_.Window();
    constexpr int Width = 4000;
    constexpr int Height = 4000;
    constexpr int Sheets = 30;
    fixture_.Sheet(QStringLiteral("large.bmp"), Width, Height, std::int64_t(Width) * Height / 3);
    fixture_.AddThroughDialog(QStringLiteral("\"large.bmp\" ").repeated(Sheets),
                              fixture_.FolderPath());
    QCOMPARE(w.lista->topLevelItemCount(), Sheets);

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(5);
    connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        ++ticks;
    });
    QSignalSpy finished(&w, &TfrmMain::CalculationFinished);
    clock.start();
    ticker.start();
    w.BitBtn1->click();
    QVERIFY(finished.wait(300000));
    ticker.stop();
    qInfo("run of %lld ms over %d sheets of %d x %d pixels (24 bits): %d ticks, longest gap %lld "
          "ms",
          clock.elapsed(), Sheets, Width, Height, ticks, longest);
    // A user would notice a window that does not answer for two seconds.
    QVERIFY(ticks > 0);
    QVERIFY2(longest < 2000, qPrintable(QStringLiteral("longest gap %1 ms").arg(longest)));
    QCOMPARE(w.lprog->text(), QStringLiteral("Finito."));
    QCOMPARE(w.pbar->value(), Sheets);
}

// A system that refuses the run its worker thread (a process or thread limit):
// the run goes on the window's thread, gives the very report a worker gives,
// and the window's events are still handled while it goes on.
void TfrmMainRunTest::withoutAWorkerTheRunGoesOnTheWindowsThread()
{
    TfrmMain& w = fixture_.Window();
    // Enough pixels that the run lasts many of the window's 10 ms turns even
    // on a fast machine with the files in memory (48 MB of pixels a sheet).
    constexpr int Sheets = 60;
    fixture_.Sheet(QStringLiteral("a.bmp"), 4000, 4000, 300000);
    fixture_.Sheet(QStringLiteral("b.bmp"), 4000, 3000, 5000);
    fixture_.AddThroughDialog(QStringLiteral("\"a.bmp\" ").repeated(Sheets - 1)
                                  + QStringLiteral("\"b.bmp\""),
                              fixture_.FolderPath());
    w.cbsorg->setCurrentIndex(2);
    QVERIFY(fixture_.Calculate());
    const std::vector<std::string> withWorker = w.mem->Lines();
    QCOMPARE(withWorker.size(), std::size_t(9 + 10 * Sheets));
    const std::string code = fixture_.Stored().sheetCode;

    tavo::CalculationRunner::SetThreadStarter([](auto) -> std::jthread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    const auto restore = qScopeGuard([] { tavo::CalculationRunner::SetThreadStarter({}); });
    int ticksDuringRun = 0;
    QTimer ticker;
    ticker.setInterval(1);
    connect(&ticker, &QTimer::timeout, [&] { ticksDuringRun += w.IsCalculating() ? 1 : 0; });
    ticker.start();
    fixture_.ForgetSheetCode();
    QVERIFY(fixture_.Calculate());
    ticker.stop();
    qInfo("%d ticks during the run on the window's thread", ticksDuringRun);
    QCOMPARE(w.mem->Lines(), withWorker);
    QCOMPARE(w.lprog->text(), QStringLiteral("Finito."));
    QCOMPARE(w.pbar->value(), Sheets);
    QCOMPARE(fixture_.Stored().sheetCode, code);
    QVERIFY(ticksDuringRun > 0);
    QVERIFY(w.BitBtn1->isEnabled());
}

QTEST_MAIN(TfrmMainRunTest)
#include "frmMain_run_test.moc"
