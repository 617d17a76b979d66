#pragma once

#include <stop_token>

namespace tavo::viewer {

// Thrown from a step of a load off the window's thread once its stop is
// requested (the user moved on: another file highlighted, the window closed);
// caught where the load's work begins. It is no failure: nobody is told. The
// same stop goes into the core's visits of the pixels, which return early
// once it is requested, from within the decoders (an interlaced PNG's passes
// too); the load then throws this where the visit returned.
struct LoadStopped { };

inline void ThrowIfLoadStopped(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw LoadStopped{};
}

} // namespace tavo::viewer
