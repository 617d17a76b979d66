#include "sheet_ahead.h"

#include <chrono>

#include "sheet.h"

namespace tavo {

namespace {

// Thrown from a column step of the thread's count when the run has gone.
struct Abandoned { };

} // namespace

SheetAhead::~SheetAhead()
{
    if (!thread_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void SheetAhead::Begin(const std::string& path)
{
    {
        const std::lock_guard lock(mutex_);
        path_ = path;
        sheetWaiting_ = true;
        stage_ = Stage::Measuring;
        failure_ = nullptr;
        failedInLoad_ = false;
        stepsDone_ = 0;
    }
    busy_ = true;
    if (!thread_.joinable())
        thread_ = std::thread([this] { Serve(); });
    else
        changed_.notify_all();
}

void SheetAhead::Serve()
{
    for (;;) {
        std::string path;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return quit_ || sheetWaiting_; });
            if (quit_)
                return;
            sheetWaiting_ = false;
            path = path_;
        }
        Measure(path);
    }
}

void SheetAhead::Measure(const std::string& path)
{
    SheetPicture picture;
    try {
        LoadSheet(picture, path);
    } catch (...) {
        const std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
        failedInLoad_ = true;
        stage_ = Stage::Failed;
        changed_.notify_all();
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        size_ = {picture.Width(), picture.Height()};
        stage_ = Stage::Loaded;
    }
    changed_.notify_all();

    try {
        const std::int32_t black = CountWrittenPixels(picture, [this] {
            const std::lock_guard lock(mutex_);
            if (quit_)
                throw Abandoned{};
            ++stepsDone_;
        });
        const std::lock_guard lock(mutex_);
        black_ = black;
        stage_ = Stage::Counted;
    } catch (const Abandoned&) {
        return;
    } catch (...) {
        const std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
        stage_ = Stage::Failed;
    }
    changed_.notify_all();
}

SheetAhead::Size SheetAhead::TakeSize()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stage_ != Stage::Measuring; });
    if (stage_ == Stage::Failed && failedInLoad_) {
        busy_ = false;
        std::rethrow_exception(failure_);
    }
    return size_;
}

std::int32_t SheetAhead::TakeCount(const std::function<void()>& step)
{
    // Ends the sheet however this returns: a step that throws ends the run.
    struct Done {
        bool& busy;
        ~Done() { busy = false; }
    } done{busy_};

    std::uint64_t taken = 0;
    for (;;) {
        std::uint64_t due = 0;
        bool finished = false;
        {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, std::chrono::milliseconds(2), [&] {
                return stepsDone_ > taken || stage_ == Stage::Counted || stage_ == Stage::Failed;
            });
            due = stepsDone_;
            finished = stage_ == Stage::Counted || stage_ == Stage::Failed;
        }
        for (; taken < due; ++taken) {
            if (step)
                step();
        }
        if (finished)
            break;
    }
    const std::lock_guard lock(mutex_);
    if (stage_ == Stage::Failed)
        std::rethrow_exception(failure_);
    return black_;
}

} // namespace tavo
