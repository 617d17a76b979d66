#include "output/desktop_shell.h"

#include <QDesktopServices>
#include <QMessageBox>

namespace tavo {

namespace {

Shell* installedShell = nullptr;

// A modal box centred on the screen, sized to its text, with one OK button
// that is both the default button and the answer to Esc. The text is plain:
// a path or a message is never read as markup.
void ShowBox(QMessageBox::Icon icon, const QString& caption, const QString& text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

const QString kApplicationTitle = QStringLiteral("Lisanza");

} // namespace

void QtShell::ErrorBox(const QString& message)
{
    ShowBox(QMessageBox::Critical, QStringLiteral("Error"), message);
}

void QtShell::DefaultErrorBox(const QString& text)
{
    ShowBox(QMessageBox::Critical, kApplicationTitle, text);
}

void QtShell::InformationBox(const QString& message)
{
    ShowBox(QMessageBox::NoIcon, kApplicationTitle, message);
}

bool QtShell::Open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

Shell& CurrentShell()
{
    static QtShell qtShell;
    return installedShell ? *installedShell : qtShell;
}

ScopedShell::ScopedShell(Shell& shell) : previous_(installedShell)
{
    installedShell = &shell;
}

ScopedShell::~ScopedShell()
{
    installedShell = previous_;
}

} // namespace tavo
