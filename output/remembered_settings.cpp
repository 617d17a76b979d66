/*
 * Keeps window geometry and the main window's last choices in one INI file through QSettings. Each
 * function opens a short-lived settings object for one key and caches nothing, so a later call
 * reads what an earlier one stored.
 */
#include "output/remembered_settings.h"

#include <QSettings>
#include <QWidget>

namespace tavo::remembered {

namespace {

// The user's own settings file: a test points QSettings' user folder at a
// scratch folder of its own (QSettings::setPath), so this never touches the
// user's.
QSettings Settings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Orvanni"),
                     QStringLiteral("TAVO"));
}

// "mainWindow" gives "mainWindow/geometry", in the same group as the last folder and the sheet
// type.
QString GeometryKey(const char* name)
{
    return QLatin1String(name) + QStringLiteral("/geometry");
}

const QString kLastFolderKey = QStringLiteral("mainWindow/lastFolder");
const QString kSheetTypeKey = QStringLiteral("mainWindow/sheetType");

} // namespace

bool RestoreWindow(QWidget* window, const char* name)
{
    const QByteArray geometry = Settings().value(GeometryKey(name)).toByteArray();
    // An empty array means no geometry is stored, and the window is left alone; data that
    // restoreGeometry refuses gives false as well.
    return !geometry.isEmpty() && window->restoreGeometry(geometry);
}

void RememberWindow(const QWidget* window, const char* name)
{
    Settings().setValue(GeometryKey(name), window->saveGeometry());
}

QString LastFolder()
{
    return Settings().value(kLastFolderKey).toString();
}

void RememberLastFolder(const QString& folder)
{
    Settings().setValue(kLastFolderKey, folder);
}

int SheetType()
{
    bool isNumber = false;
    const int index = Settings().value(kSheetTypeKey).toInt(&isNumber);
    // toInt gives 0 for a missing or non-numeric value too, so the flag is what tells a stored 0
    // from nothing remembered.
    return isNumber ? index : -1;
}

void RememberSheetType(int index)
{
    Settings().setValue(kSheetTypeKey, index);
}

QString Threshold()
{
    return Settings().value(QLatin1String(kThresholdKey)).toString();
}

void RememberThreshold(const QString& word)
{
    Settings().setValue(QLatin1String(kThresholdKey), word);
}

QString Margins()
{
    return Settings().value(QLatin1String(kMarginsKey)).toString();
}

void RememberMargins(const QString& word)
{
    Settings().setValue(QLatin1String(kMarginsKey), word);
}

} // namespace tavo::remembered
