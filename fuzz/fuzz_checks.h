#pragma once
// What the fuzz targets of the TIFF and PNG readers share: how a finding ends
// the run, the shape every failure message must have, and the two outcomes
// each target compares: the reader's count and its rows for a viewer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "measure/errors/error.h"

namespace fuzz_input {

[[noreturn]] inline void Finding(const char* target, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

inline void CheckMessage(const char* name, const std::string& message)
{
    if (message.empty() || message.find('\n') != std::string::npos)
        Finding(name, "a failure message that is empty or not one line");
}

// The black pixels a pass found, or the reader's failure.
struct Outcome {
    bool failed = false;
    std::string message;
    std::uint64_t black = 0;
};

// Runs a pass that adds to outcome.black; the reader's failure ends it and
// becomes the outcome's, its message checked.
template <class Pass>
Outcome Run(const char* name, Pass&& pass)
{
    Outcome outcome;
    try {
        pass(outcome);
    } catch (const tavo::Error& e) {
        outcome.failed = true;
        outcome.message = e.what();
        CheckMessage(name, outcome.message);
    }
    return outcome;
}

// The count: count() returns the black pixels.
template <class Count>
Outcome Counted(const char* name, Count&& count)
{
    return Run(name, [&](Outcome& outcome) { outcome.black = count(); });
}

// The rows for a viewer: decode(visit) hands every row to visit, which wants
// them in order, `width` colours each, all `height` of them when there are
// columns. A colour of 0 is a black pixel.
template <class Decode>
Outcome Shown(const char* name, std::int32_t width, std::int32_t height, Decode&& decode)
{
    return Run(name, [&](Outcome& outcome) {
        std::int32_t next = 0;
        decode([&](std::int32_t y, std::span<const std::uint32_t> colours) {
            if (y != next++ || colours.size() != std::size_t(width))
                Finding(name, "rows out of order or of the wrong width");
            for (const std::uint32_t colour : colours)
                outcome.black += colour == 0;
        });
        if (width > 0 && next != height)
            Finding(name, "not every row was visited");
    });
}

// A pass's progress, checked as it comes: done never runs backwards nor past
// the total, and the total is `expected` where one is given, else above 0.
class OrderedProgress {
public:
    explicit OrderedProgress(const char* name, std::optional<std::uint64_t> expected = {})
        : name_(name), expected_(expected)
    {
    }

    void operator()(std::uint64_t done, std::uint64_t total)
    {
        if (done < last_ || done > total || (expected_ ? total != *expected_ : total == 0))
            Finding(name_, "progress out of order");
        last_ = done;
    }

private:
    const char* name_;
    std::optional<std::uint64_t> expected_;
    std::uint64_t last_ = 0;
};

// A count never above the pixels there are.
inline void CheckCount(const char* name, std::int64_t pixels, const Outcome& counted)
{
    if (!counted.failed && counted.black > std::uint64_t(pixels))
        Finding(name, "more written pixels than pixels");
}

// The count and the rows agree, in the black pixels or in the failure.
inline void CheckAgreement(const char* name, const Outcome& counted, const Outcome& shown)
{
    if (counted.failed != shown.failed || counted.message != shown.message
        || (!counted.failed && counted.black != shown.black)) {
        std::fprintf(stderr, "count: %d %s %llu; rows: %d %s %llu\n", counted.failed,
                     counted.message.c_str(), (unsigned long long)counted.black, shown.failed,
                     shown.message.c_str(), (unsigned long long)shown.black);
        Finding(name, "the count and the row decoding disagree");
    }
}

} // namespace fuzz_input
