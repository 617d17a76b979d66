#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <stop_token>
#include <thread>

namespace tavo::viewer {

// Work taken off the window's thread, one piece at a time, for a widget that
// keeps this as a member (declared last, so it goes first). Each piece runs
// on a std::jthread of its own: a piece still winding down after its stop
// never holds up the next (a pool of threads shared with others could). What
// a piece gives is run on this object's thread, and only when the piece is
// still the latest one started and was not stopped: a stale piece's result is
// never shown. Destroying this object stops every piece and waits for it, so
// nothing started here outlives its widget; the work therefore takes what it
// reads by value, never the widget.
class BackgroundLoad final : public QObject {
    Q_OBJECT

public:
    // What a finished piece hands to the window's thread.
    using Done = std::function<void()>;
    // The piece itself, run with its stop token; it may end by throwing
    // LoadStopped once the stop is requested. Another exception is shown in
    // the default error box, on the window's thread, as a handler's would be.
    using Work = std::function<Done(std::stop_token)>;

    explicit BackgroundLoad(QObject* parent = nullptr);
    ~BackgroundLoad() override;
    BackgroundLoad(const BackgroundLoad&) = delete;
    BackgroundLoad& operator=(const BackgroundLoad&) = delete;

    // Stops the piece under way, if any, and starts work. When the system
    // gives no thread, work runs here and now; what it gives still comes
    // later, from the event loop, as it would from a thread.
    void Start(Work work);
    // Stops the piece under way: what it gives is dropped.
    void Stop();
    // The latest piece has neither given its result nor been stopped.
    bool Busy() const { return busy_; }
    // Pieces whose threads have not ended yet, stopped ones too.
    int Running() const { return static_cast<int>(threads_.size()); }

private:
    void Finished(std::uint64_t piece, const Done& done);

    std::uint64_t latest_ = 0; // the piece whose result is wanted
    bool busy_ = false;
    std::map<std::uint64_t, std::jthread> threads_;
};

} // namespace tavo::viewer
