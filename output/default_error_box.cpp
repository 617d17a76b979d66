#include "default_error_box.h"

#include "error.h"
#include "shell_seam.h"

namespace tavo {

QString DefaultErrorText(const QString& message)
{
    return QString::fromStdString(ErrorBoxText(message.toStdString()));
}

void ShowDefaultError(const QString& message)
{
    CurrentShell().DefaultErrorBox(DefaultErrorText(message));
}

} // namespace tavo
