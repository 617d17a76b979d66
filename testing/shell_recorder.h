#pragma once

#include <QString>
#include <QUrl>
#include <vector>

#include "output/desktop_shell.h"

namespace tavo {

// Records every call in order. With Boxes::Show the boxes are also shown by a
// QtShell (for window tests that answer them); the opener is never called.
class ShellRecorder : public Shell {
public:
    enum class Boxes { Record, Show };
    enum class Kind { ErrorBox, DefaultErrorBox, InformationBox, Open };
    struct Event {
        Kind kind;
        QString text;  // the box's text, or the URL as text
        QUrl url;      // Open only
        bool operator==(const Event&) const = default;
    };

    explicit ShellRecorder(Boxes boxes = Boxes::Record) : boxes_(boxes) {}

    void ErrorBox(const QString& message) override;
    void DefaultErrorBox(const QString& text) override;
    void InformationBox(const QString& message) override;
    bool Open(const QUrl& url) override;

    std::vector<Event> events;
    // What Open answers: whether the desktop had a program for the file.
    bool opens = true;

private:
    Boxes boxes_;
};

} // namespace tavo
