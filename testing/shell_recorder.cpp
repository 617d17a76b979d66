/*
 * Stands in for the desktop's shell: a call is appended to events before its box is shown, so the
 * event is already there while the box is up. Open only records, and answers with opens.
 */
#include "testing/shell_recorder.h"

namespace tavo {

void ShellRecorder::ErrorBox(const QString& message)
{
    events.push_back({Kind::ErrorBox, message, {}});
    if (boxes_ == Boxes::Show)
        QtShell().ErrorBox(message);
}

void ShellRecorder::DefaultErrorBox(const QString& text)
{
    events.push_back({Kind::DefaultErrorBox, text, {}});
    if (boxes_ == Boxes::Show)
        QtShell().DefaultErrorBox(text);
}

void ShellRecorder::InformationBox(const QString& message)
{
    events.push_back({Kind::InformationBox, message, {}});
    if (boxes_ == Boxes::Show)
        QtShell().InformationBox(message);
}

bool ShellRecorder::Open(const QUrl& url)
{
    events.push_back({Kind::Open, url.toString(), url});
    return opens;
}

} // namespace tavo
