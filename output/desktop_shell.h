#pragma once

#include <QString>
#include <QUrl>

namespace tavo {

// Everything the program shows in a message box or hands to the desktop goes
// through one Shell. The program runs on QtShell; a test installs a recorder
// for as long as a ScopedShell lives, and nothing else is ever swapped.
class Shell {
public:
    virtual ~Shell() = default;

    virtual void ErrorBox(const QString& message) = 0;        // caption "Error"
    virtual void DefaultErrorBox(const QString& text) = 0;    // caption "Lisanza", text as shown
    virtual void InformationBox(const QString& message) = 0;  // caption "Lisanza", no icon
    // Whether the desktop found a program to open it with.
    virtual bool Open(const QUrl& url) = 0;
};

// The real boxes (modal, one OK button that is default and answers Esc) and
// QDesktopServices::openUrl.
class QtShell : public Shell {
public:
    void ErrorBox(const QString& message) override;
    void DefaultErrorBox(const QString& text) override;
    void InformationBox(const QString& message) override;
    bool Open(const QUrl& url) override;
};

// The shell in force: the installed one, else a QtShell.
Shell& CurrentShell();

// Installs a shell for its own lifetime and puts the previous one back.
class ScopedShell {
public:
    explicit ScopedShell(Shell& shell);
    ~ScopedShell();
    ScopedShell(const ScopedShell&) = delete;
    ScopedShell& operator=(const ScopedShell&) = delete;

private:
    Shell* previous_;
};

} // namespace tavo
