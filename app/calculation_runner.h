#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "chart/chart_run.h"
#include "measure/run/calculation.h"
#include "measure/sheet_margins.h"

namespace tavo {

// Runs one calculation on a worker thread so that the window never freezes.
// The run's output reaches the window through queued signals, in the order the
// run produced it; the rows and the count text come from a snapshot taken at
// the start (the list commands are disabled while a run is under way). The
// sheet code is read on the window's thread as the result is stored, since the
// user may pick another sheet type while the run goes on.
//
// When the system refuses the worker (a process or thread limit), the run
// goes on the window's thread instead, and the window's events are handled at
// the run's steps (between pixel columns and between sheets).
class CalculationRunner final : public QObject {
    Q_OBJECT
public:
    struct Snapshot {
        std::vector<SheetRef> sheets; // the rows' sheets, in row order
        std::string countText;          // lcount
        std::string resultsLabel;       // lrend
        ThresholdRule rule;             // which pixels count
        SheetMargins margins;           // where on each sheet
    };
    using TextSource = std::function<std::string()>;

    // sheetCode runs on the thread this object lives on, as the result is stored.
    CalculationRunner(Snapshot snapshot, TextSource sheetCode, QObject* parent);
    ~CalculationRunner() override; // stops a run still under way, then waits for it

    // Starts the run; without a worker, runs it to its end before returning.
    void Start();
    // Waits for the worker, which has returned once Finished was emitted.
    void Wait();
    // After a failed run (and Wait), the row of the sheet it stopped on: the
    // first not completed; -1 when the failure came after the last sheet.
    int FailedRow() const { return failedRow_; }

    // How the worker is started; tests swap it for one the system refuses.
    using ThreadStarter = std::function<std::jthread(std::function<void(std::stop_token)>)>;
    static void SetThreadStarter(ThreadStarter starter); // empty: std::jthread itself

signals:
    void ReportCleared();
    void ReportLinesAppended(const QList<QByteArray>& lines); // in order, one or more
    void StatusChanged(const QString& text);
    void ProgressMaximumChanged(int maximum);
    void ProgressPositionChanged(int position);
    void ResultsLabelChanged(const QString& text);
    void ResultButtonsEnabled();
    // The sheets of a completed run as its chart shows them; just before ResultStored.
    void ChartRunStored(const tavo::chart::ChartRun& run);
    void ResultStored(const tavo::CalculationResult& result); // after the code is filled
    // Under pure black, a sheet (its row) that looked like a grey or colour scan.
    void GreySheetNoted(int row);
    // The run is over; failed with the failure's message, or completed.
    void Finished(bool failed, const QString& message);

private:
    class View;
    void Run(const std::stop_token& stop);
    // On this object's thread: fills the sheet code and passes the result and
    // the run's chart on.
    void StoreResult(CalculationResult result, const chart::ChartRun& chart);

    Snapshot snapshot_;
    TextSource sheetCode_;
    bool inPlace_ = false; // the run goes on this object's thread
    int completed_ = 0;    // the sheets completed so far (the progress position)
    int failedRow_ = -1;
    std::jthread worker_;
};

} // namespace tavo

Q_DECLARE_METATYPE(tavo::CalculationResult)
