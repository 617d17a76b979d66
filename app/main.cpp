#include <QApplication>
#include <QWidget>

#include "locale_loader.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Lisanza"));
    tavo::LoadLocaleSettings();
    QWidget window;
    window.setWindowTitle(QStringLiteral("TAVO 1.2 - by Orvanni"));
    window.show();
    return application.exec();
}
