#pragma once

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

namespace tavo::testing {

// Points the user's settings (QSettings, user scope) at a fresh, empty scratch
// folder for as long as it lives, so that a test or a benchmark neither reads
// what the user's TAVO remembered nor leaves anything there, and starts as a
// first start does. Make one per test that opens a window.
class ScratchSettings {
public:
    ScratchSettings()
    {
        for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, folder_.path());
        }
    }
    ScratchSettings(const ScratchSettings&) = delete;
    ScratchSettings& operator=(const ScratchSettings&) = delete;

    QString Folder() const { return folder_.path(); }

private:
    QTemporaryDir folder_;
};

} // namespace tavo::testing
