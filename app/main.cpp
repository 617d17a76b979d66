#include <QApplication>
#include <QEvent>
#include <QStyleFactory>
#include <QWidget>

#include "frmMainUnit.h"
#include "locale/locale_loader.h"

namespace {

// Reloads the number and date settings when the user's locale changes; the
// next texts follow the new settings.
class LocaleWatcher final : public QObject {
public:
    using QObject::QObject;

private:
    static bool IsApplicationOrWindow(QObject* object)
    {
        if (object == QCoreApplication::instance()) {
            return true;
        }
        const auto* widget = qobject_cast<QWidget*>(object);
        return widget != nullptr && widget->isWindow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The announcement reaches the application and its windows; the
        // widgets inside a window are told too, and need no reload of their own.
        if (event->type() == QEvent::LocaleChange && IsApplicationOrWindow(watched)) {
            tavo::LoadLocaleSettings();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // The application's title, "Lisanza" (the boxes show it as their caption).
    // It is the application name rather than the display name, which Qt would
    // append to every window title ("TAVO 1.2 - by Orvanni — Lisanza").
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
