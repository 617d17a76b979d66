#include "output/corvello.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "output/desktop_shell.h"

namespace tavo {

void ShowError(const QString& message)
{
    CurrentShell().ErrorBox(message);
}

void ShowInformation(const QString& message)
{
    CurrentShell().InformationBox(message);
}

QUrl DocumentUrl(const QString& target)
{
    // A scheme followed by "://" marks a web address ("https://...", "file:///...");
    // anything else is a path on this machine, made absolute so the desktop
    // is never asked to guess what it is relative to.
    static const QRegularExpression webAddress(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (webAddress.match(target).hasMatch())
        return QUrl(target, QUrl::TolerantMode);
    return QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
}

bool OpenDocument(const QString& target)
{
    return CurrentShell().Open(DocumentUrl(target));
}

} // namespace tavo
