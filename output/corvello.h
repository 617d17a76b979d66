#pragma once

#include <QString>

namespace tavo {

// The error box: caption "Error", the critical icon, one OK button.
void ShowError(const QString& message);

// Hands a file path or a web address to the desktop's "open". A local path
// becomes a file URL, so no text is ever run as a command. The outcome is not
// reported.
void OpenDocument(const QString& target);

} // namespace tavo
