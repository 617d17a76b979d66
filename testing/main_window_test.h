#pragma once

#include <QObject>

#include "testing/main_window_fixture.h"

namespace tavo::testing {

// The base of a main-window test class: Qt Test runs the init() and cleanup()
// it inherits around each of the class's own test functions, so each meets
// the window fresh (MainWindowFixture) and is failed if it leaves an answer
// waiting or a dialog open.
class MainWindowTest : public QObject {
    Q_OBJECT

protected:
    MainWindowFixture fixture_;

private slots:
    void init();
    void cleanup();
};

} // namespace tavo::testing
