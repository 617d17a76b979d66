#include <QApplication>
#include <QEvent>
#include <QStyleFactory>

#include "frmMainUnit.h"
#include "locale_loader.h"

namespace {

// Reloads the number and date settings when the user's locale changes; the
// next texts follow the new settings.
class LocaleWatcher final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LocaleChange && watched == QCoreApplication::instance()) {
            tavo::LoadLocaleSettings();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // The application's title. It is set as the application name, which the
    // message boxes take as their caption: a display name would also be
    // appended to every window title on X11 ("TAVO 1.2 - by Orvanni — Lisanza").
    QApplication::setApplicationName(QStringLiteral("Lisanza"));
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
    }
    tavo::LoadLocaleSettings();
    LocaleWatcher localeWatcher;
    application.installEventFilter(&localeWatcher);

    TfrmMain frmMain;
    frmMain.show();
    return application.exec();
}
