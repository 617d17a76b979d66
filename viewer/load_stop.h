#pragma once

#include <stop_token>

#include "sheet.h"

namespace tavo::viewer {

// Thrown from a step of a load off the window's thread once its stop is
// requested (the user moved on: another file highlighted, the window closed);
// caught where the load's work begins. It is no failure: nobody is told.
struct LoadStopped { };

inline void ThrowIfLoadStopped(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw LoadStopped{};
}

// The one place where a load's stop will reach into the decoders. Today a
// load stops at the next step the core calls back (a pixel column of the
// count, a row or a stretch of the pixels the viewer reads), each of which
// calls ThrowIfLoadStopped; a decode that runs long between two steps (the
// passes of an interlaced PNG come before its first row) runs on to its end.
// Once the core takes a stop of its own inside such decodes, it is handed the
// token here: every load of the viewer and of the preview calls this right
// after the sheet is loaded, before its pixels are read.
inline void HandStopToDecoders(const SheetPicture& /*picture*/, const std::stop_token& /*stop*/)
{
}

} // namespace tavo::viewer
