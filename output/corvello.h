#pragma once

#include <QString>
#include <QUrl>

namespace tavo {

// The error box: caption "Error", the critical icon, one OK button.
void ShowError(const QString& message);

// The plain message box: caption "Lisanza", no icon, one OK button.
void ShowInformation(const QString& message);

// Hands a file path or a web address to the desktop's "open". A local path
// becomes a file URL, so no text is ever run as a command. Gives whether the
// desktop found a program to open it with; nothing is shown either way.
bool OpenDocument(const QString& target);

// The URL that OpenDocument hands on: a text that starts with a scheme and
// "://" as it stands, anything else as the absolute path of a local file.
QUrl DocumentUrl(const QString& target);

} // namespace tavo
