#pragma once

#include <QString>
#include <functional>

namespace tavo {

// The message as the default error box shows it: a full stop is appended when
// the message's last character sorts after ".".
QString DefaultErrorText(const QString& message);

// The default error box of every window handler: caption "Lisanza", the
// critical icon, one OK button.
void ShowDefaultError(const QString& message);

// Runs a window handler. Whatever it throws ends it here: the default error
// box shows the failure's text and the window goes on with whatever state the
// handler had reached. Nothing reaches Qt's event loop.
void Guarded(const std::function<void()>& handler);

} // namespace tavo
