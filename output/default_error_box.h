#pragma once

#include <QString>

namespace tavo {

// The message as the default error box shows it: a full stop is appended when
// the message's last character sorts after ".".
QString DefaultErrorText(const QString& message);

// The default error box of every window handler: caption "Lisanza", the
// critical icon, one OK button.
void ShowDefaultError(const QString& message);

} // namespace tavo
