/*
 * Turns exceptions from window handlers into message boxes: Guarded catches them, and
 * ShowDefaultError shows their text through the current shell.
 */
#include "output/default_error_box.h"

#include <exception>

#include "measure/errors/error.h"
#include "output/desktop_shell.h"

namespace tavo {

QString DefaultErrorText(const QString& message)
{
    return QString::fromStdString(ErrorBoxText(message.toStdString()));
}

void ShowDefaultError(const QString& message)
{
    CurrentShell().DefaultErrorBox(DefaultErrorText(message));
}

void Guarded(const std::function<void()>& handler)
{
    try {
        // An empty handler throws std::bad_function_call, which is caught below too.
        handler();
    } catch (...) {
        ShowDefaultError(QString::fromStdString(ExceptionText(std::current_exception())));
    }
}

} // namespace tavo
