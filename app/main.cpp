#include <QApplication>
#include <QEvent>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/frmMainUnit.h"
#include "app/qt_translations.h"
#include "measure/locale/locale_loader.h"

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

std::vector<std::string> Arguments(int argc, char* argv[])
{
    return {argv + std::min(argc, 1), argv + argc};
}

// Prints what the command line asked for and gives the exit status, or gives
// -1 when the window is to open.
int Answer(const tavo::CommandLine& line)
{
    switch (line.request) {
    case tavo::CommandLine::Request::Help:
        std::fputs(tavo::HelpText().c_str(), stdout);
        return 0;
    case tavo::CommandLine::Request::Version:
        std::fputs(tavo::VersionText().c_str(), stdout);
        return 0;
    case tavo::CommandLine::Request::Mistake:
        std::fprintf(stderr, "tavo: %s\nTry 'tavo --help' for more information.\n",
            line.mistake.c_str());
        return 2;
    case tavo::CommandLine::Request::Start:
        break;
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    // Help, the version and an option nobody knows are answered before Qt
    // starts, so they need no display.
    const tavo::CommandLine early =
        tavo::ReadCommandLine(Arguments(argc, argv), tavo::QtOptions::StillThere);
    if (early.request != tavo::CommandLine::Request::Start) {
        return Answer(early);
    }

    QApplication application(argc, argv);
    // Qt has taken its own options out of argv; what is left are ours, and the
    // files keep the bytes the file system gave them.
    const tavo::CommandLine line = tavo::ReadCommandLine(Arguments(argc, argv));
    if (const int status = Answer(line); status >= 0) {
        return status;
    }
    // The application's title, "Lisanza" (the boxes show it as their caption).
    // It is the application name rather than the display name, which Qt would
    // append to every window title ("TAVO 1.2 - by Orvanni — Lisanza").
    QApplication::setApplicationName(QStringLiteral("Lisanza"));
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
    }
    tavo::LoadQtTranslations();
    tavo::LoadLocaleSettings();
    LocaleWatcher localeWatcher;
    application.installEventFilter(&localeWatcher);

    tavo::TfrmMain frmMain;
    frmMain.show();
    // The sheets named on the command line go on the list once the window
    // shows, so that a file that cannot be loaded shows its box over it.
    QTimer::singleShot(0, &frmMain, [&frmMain, files = line.files] {
        frmMain.AddSheetsOneByOne(files);
    });
    return application.exec();
}
