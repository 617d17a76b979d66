#include "viewer/background_load.h"

#include <QString>

#include <exception>
#include <system_error>
#include <utility>

#include "measure/errors/error.h"
#include "output/default_error_box.h"
#include "viewer/load_stop.h"

namespace tavo::viewer {

namespace {

// What the piece gives: its result, what to show when it failed, or nothing
// when it stopped.
BackgroundLoad::Done RunPiece(const BackgroundLoad::Work& work, const std::stop_token& stop)
{
    try {
        return work(stop);
    } catch (const LoadStopped&) {
        return {};
    } catch (...) {
        const QString message = QString::fromStdString(ExceptionText(std::current_exception()));
        return [message] { ShowDefaultError(message); };
    }
}

} // namespace

BackgroundLoad::BackgroundLoad(QObject* parent) : QObject(parent) {}

BackgroundLoad::~BackgroundLoad()
{
    for (auto& [piece, thread] : threads_)
        thread.request_stop();
    threads_.clear(); // each jthread waits for its piece
}

void BackgroundLoad::Start(Work work)
{
    Stop();
    const std::uint64_t piece = ++latest_;
    busy_ = true;
    auto run = [this, piece, work = std::move(work)](std::stop_token stop) {
        Done done = RunPiece(work, stop);
        QMetaObject::invokeMethod(
            this, [this, piece, done = std::move(done)] { Finished(piece, done); },
            Qt::QueuedConnection);
    };
    try {
        threads_.emplace(piece, std::jthread(run));
        return;
    } catch (const std::system_error&) {
        // No thread to be had (a process or thread limit): the piece runs
        // here, and cannot be stopped.
    }
    run(std::stop_token());
}

void BackgroundLoad::Stop()
{
    for (auto& [piece, thread] : threads_)
        thread.request_stop();
    ++latest_; // no piece started so far is wanted any more
    busy_ = false;
}

void BackgroundLoad::Finished(std::uint64_t piece, const Done& done)
{
    if (const auto found = threads_.find(piece); found != threads_.end()) {
        found->second.join(); // it has little left to do: it just handed this over
        threads_.erase(found);
    }
    if (piece != latest_)
        return;
    busy_ = false;
    if (done)
        Guarded(done);
}

} // namespace tavo::viewer
