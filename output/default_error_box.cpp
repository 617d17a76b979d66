#include "default_error_box.h"

#include "shell_seam.h"

namespace tavo {

QString DefaultErrorText(const QString& message)
{
    // Plain code comparison with ".": a message ending in a letter or a digit
    // gains a full stop; one ending in ".", ")", a quote or a blank does not.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void ShowDefaultError(const QString& message)
{
    CurrentShell().DefaultErrorBox(DefaultErrorText(message));
}

} // namespace tavo
