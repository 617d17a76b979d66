#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "calculation.h"

namespace tavo {

// Runs one calculation on a worker thread so that the window never freezes.
// The run's output reaches the window through queued signals, in the order the
// run produced it; the rows and the count text come from a snapshot taken at
// the start (the list commands are disabled while a run is under way). The
// sheet code is read on the window's thread when the run asks for it, since
// the user may pick another sheet type while the run goes on.
class CalculationRunner final : public QObject {
    Q_OBJECT
public:
    struct Snapshot {
        std::vector<SheetRef> sheets; // the rows' sheets, in row order
        std::string countText;          // lcount
        std::string resultsLabel;       // lrend
    };
    using TextSource = std::function<std::string()>;

    // sheetCode runs on the thread this object lives on.
    CalculationRunner(Snapshot snapshot, TextSource sheetCode, QObject* parent);
    ~CalculationRunner() override; // stops a run still under way, then waits for it

    void Start();
    // Waits for the worker, which has returned once Finished was emitted.
    void Wait();

signals:
    void ReportCleared();
    void ReportLinesAppended(const QList<QByteArray>& lines); // in order, one or more
    void StatusChanged(const QString& text);
    void ProgressMaximumChanged(int maximum);
    void ProgressPositionChanged(int position);
    void ResultsLabelChanged(const QString& text);
    void ResultButtonsEnabled();
    void ResultStored(const tavo::CalculationResult& result);
    // The run is over; failed with the failure's message, or completed.
    void Finished(bool failed, const QString& message);

private:
    class View;
    void Run();
    // Asks this object's thread for a text and waits for the answer (worker only).
    std::string AskOwnThread(const TextSource& source);

    Snapshot snapshot_;
    TextSource sheetCode_;
    std::atomic<bool> stopRequested_{false};
    std::thread worker_;
};

} // namespace tavo

Q_DECLARE_METATYPE(tavo::CalculationResult)
