#pragma once

#include <QString>
#include <exception>
#include <new>

#include "default_error_box.h"
#include "error.h"

namespace tavo {

// Every handler ends here: a failure is shown in the default error box and the
// window goes on with whatever state the handler had reached. Nothing reaches
// Qt's event loop.
template <typename Handler> void Guarded(Handler&& handler)
{
    try {
        handler();
    } catch (const Error& error) {
        ShowDefaultError(QString::fromUtf8(error.what()));
    } catch (const std::bad_alloc&) {
        ShowDefaultError(QStringLiteral("Out of memory"));
    } catch (const std::exception& error) {
        ShowDefaultError(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowDefaultError(QStringLiteral("Unknown error"));
    }
}

} // namespace tavo
