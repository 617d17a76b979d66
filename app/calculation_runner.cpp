#include "calculation_runner.h"

#include <chrono>
#include <exception>
#include <future>
#include <memory>
#include <new>

#include "error.h"
#include "qt_text.h"

namespace tavo {

namespace {

// Thrown from the step between pixel columns when the window goes away in the
// middle of a run; it ends the run without a message.
struct RunStopped { };

} // namespace

// The window as the worker sees it. Runs on the worker thread only.
class CalculationRunner::View final : public CalculationView {
public:
    explicit View(CalculationRunner& runner)
        : runner_(runner), resultsLabel_(runner.snapshot_.resultsLabel)
    {
    }

    std::int32_t RowCount() override { return std::int32_t(runner_.snapshot_.sheets.size()); }
    std::string RowPath(std::int32_t row) override
    {
        return runner_.snapshot_.sheets.at(std::size_t(row)).path;
    }
    SheetRef RowSheet(std::int32_t row) override
    {
        return runner_.snapshot_.sheets.at(std::size_t(row));
    }
    std::string CountLabelText() override { return runner_.snapshot_.countText; }
    std::string SheetCodeText() override
    {
        Flush();
        return runner_.AskOwnThread(runner_.sheetCode_);
    }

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
    void StoreResult(const CalculationResult& result) override
    {
        Flush();
        emit runner_.ResultStored(result);
    }

    // The window keeps its own event loop; the worker only checks whether it
    // is still wanted.
    void ProcessMessages() override
    {
        Flush();
        if (runner_.stopRequested_.load(std::memory_order_relaxed)) {
            throw RunStopped{};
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
};

CalculationRunner::CalculationRunner(Snapshot snapshot, TextSource sheetCode, QObject* parent)
    : QObject(parent), snapshot_(std::move(snapshot)), sheetCode_(std::move(sheetCode))
{
    qRegisterMetaType<tavo::CalculationResult>();
}

CalculationRunner::~CalculationRunner()
{
    stopRequested_ = true;
    Wait();
}

void CalculationRunner::Wait()
{
    if (worker_.joinable()) {
        worker_.join();
    }
}

void CalculationRunner::Start()
{
    worker_ = std::thread([this] { Run(); });
}

std::string CalculationRunner::AskOwnThread(const TextSource& source)
{
    auto answer = std::make_shared<std::promise<std::string>>();
    std::future<std::string> answered = answer->get_future();
    QMetaObject::invokeMethod(
        this, [answer, source] { answer->set_value(source()); }, Qt::QueuedConnection);
    // The window's thread may be going away instead of answering.
    while (answered.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (stopRequested_.load()) {
            throw RunStopped{};
        }
    }
    return answered.get();
}

void CalculationRunner::Run()
{
    bool failed = false;
    QString message;
    View view(*this);
    try {
        RunCalculation(view);
    } catch (const RunStopped&) {
        return; // the window is going away: nobody is left to tell
    } catch (const Error& error) {
        failed = true;
        message = QString::fromUtf8(error.what());
    } catch (const std::bad_alloc&) {
        failed = true;
        message = QStringLiteral("Out of memory");
    } catch (const std::exception& error) {
        failed = true;
        message = QString::fromUtf8(error.what());
    } catch (...) {
        failed = true;
        message = QStringLiteral("Unknown error");
    }
    view.Flush(); // the report as far as the run got, before its end is told
    emit Finished(failed, message);
}

} // namespace tavo
