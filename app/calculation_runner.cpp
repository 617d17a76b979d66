#include "app/calculation_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <exception>
#include <new>
#include <system_error>

#include "app/qt_text.h"
#include "measure/errors/error.h"

namespace tavo {

namespace {

CalculationRunner::ThreadStarter& Starter()
{
    static CalculationRunner::ThreadStarter starter;
    return starter;
}

// A run on the window's thread hands the window its events at most this often.
constexpr qint64 kEventsEveryMs = 10;

} // namespace

// The window as the worker sees it. Runs on the worker thread only.
class CalculationRunner::View final : public CalculationView {
public:
    explicit View(CalculationRunner& runner)
        : runner_(runner), resultsLabel_(runner.snapshot_.resultsLabel)
    {
        sinceEvents_.start();
    }

    std::int32_t RowCount() override { return std::int32_t(runner_.snapshot_.sheets.size()); }
    SheetRef RowSheet(std::int32_t row) override
    {
        return runner_.snapshot_.sheets.at(std::size_t(row));
    }
    std::string CountLabelText() override { return runner_.snapshot_.countText; }
    ThresholdRule Threshold() override { return runner_.snapshot_.rule; }
    SheetMargins Margins() override { return runner_.snapshot_.margins; }
    bool WantsGreyNotes() override { return true; }
    void NoteGreySheet(std::int32_t row, const SheetRef&, const std::string&) override
    {
        Flush();
        emit runner_.GreySheetNoted(row);
    }
    // Filled on the window's thread as the result is stored.
    std::string SheetCodeText() override { return {}; }

    void ClearReport() override
    {
        Flush();
        emit runner_.ReportCleared();
    }
    // Lines wait until the window is next told anything else, or until the
    // next step between pixel columns, and then go in one signal: the window
    // lays out the report box once for all of them.
    void AppendReportLine(const std::string& line) override
    {
        pending_.append(QByteArray(line.data(), qsizetype(line.size())));
    }
    void SetStatus(const std::string& text) override
    {
        Flush();
        emit runner_.StatusChanged(FromUtf8(text));
    }
    void SetProgressMaximum(std::int32_t maximum) override
    {
        Flush();
        emit runner_.ProgressMaximumChanged(maximum);
    }
    void SetProgressPosition(std::int32_t position) override
    {
        Flush();
        runner_.completed_ = position;
        emit runner_.ProgressPositionChanged(position);
    }
    void SetResultsLabel(const std::string& text) override
    {
        Flush();
        resultsLabel_ = text;
        emit runner_.ResultsLabelChanged(FromUtf8(text));
    }
    std::string ResultsLabel() override { return resultsLabel_; }
    void EnableResultButtons() override
    {
        Flush();
        emit runner_.ResultButtonsEnabled();
    }
    void SheetMeasured(std::int32_t row, const SheetRef& sheet, std::int32_t width,
                       std::int32_t height, const SheetFigures& figures) override
    {
        chart::ChartSheet measured;
        measured.number = row + 1; // as the report numbers it
        measured.sheet = sheet;
        measured.width = width;
        measured.height = height;
        measured.figures = figures;
        chartSheets_.push_back(std::move(measured));
    }
    void StoreResult(const CalculationResult& result) override
    {
        Flush();
        chart::ChartRun chart{std::move(chartSheets_), result.Density};
        chartSheets_.clear();
        QMetaObject::invokeMethod(
            &runner_,
            [runner = &runner_, result, chart = std::move(chart)] {
                runner->StoreResult(result, chart);
            },
            Qt::QueuedConnection);
    }

    // A worker leaves the window to its own event loop; a run on the window's
    // thread hands the window its events now and then.
    void ProcessMessages() override
    {
        Flush();
        if (runner_.inPlace_ && sinceEvents_.elapsed() >= kEventsEveryMs) {
            QCoreApplication::processEvents();
            sinceEvents_.restart();
        }
    }
    CivilDate CurrentDate() override { return Today(); }

    // Sends the lines not yet sent.
    void Flush()
    {
        if (!pending_.isEmpty()) {
            emit runner_.ReportLinesAppended(pending_);
            pending_.clear();
        }
    }

private:
    CalculationRunner& runner_;
    std::string resultsLabel_;
    QList<QByteArray> pending_;
    QElapsedTimer sinceEvents_;
    std::vector<chart::ChartSheet> chartSheets_; // the sheets measured so far
};

CalculationRunner::CalculationRunner(Snapshot snapshot, TextSource sheetCode, QObject* parent)
    : QObject(parent), snapshot_(std::move(snapshot)), sheetCode_(std::move(sheetCode))
{
    qRegisterMetaType<tavo::CalculationResult>();
}

CalculationRunner::~CalculationRunner()
{
    worker_.request_stop();
    Wait();
}

void CalculationRunner::Wait()
{
    if (worker_.joinable()) {
        worker_.join();
    }
}

void CalculationRunner::SetThreadStarter(ThreadStarter starter)
{
    Starter() = std::move(starter);
}

void CalculationRunner::Start()
{
    auto run = [this](std::stop_token stop) { Run(stop); };
    try {
        worker_ = Starter() ? Starter()(run) : std::jthread(run);
        return;
    } catch (const std::system_error&) {
        // No thread to be had: the run goes here, and cannot be stopped.
    }
    inPlace_ = true;
    Run(std::stop_token());
}

void CalculationRunner::StoreResult(CalculationResult result, const chart::ChartRun& chart)
{
    result.SheetCode = sheetCode_();
    emit ChartRunStored(chart);
    emit ResultStored(result);
}

void CalculationRunner::Run(const std::stop_token& stop)
{
    bool failed = false;
    QString message;
    View view(*this);
    try {
        RunCalculation(view, stop);
        if (stop.stop_requested()) {
            return; // the window is going away: nobody is left to tell
        }
    } catch (...) {
        failed = true;
        message = QString::fromStdString(ExceptionText(std::current_exception()));
    }
    view.Flush(); // the report as far as the run got, before its end is told
    if (failed && completed_ < int(snapshot_.sheets.size())) {
        failedRow_ = completed_;
    }
    emit Finished(failed, message);
}

} // namespace tavo
