/*
 * Opens a fresh fixture before each test and fails a test that leaves something behind.
 */
#include "testing/main_window_test.h"

#include <QTest>

namespace tavo::testing {

void MainWindowTest::init()
{
    QVERIFY(fixture_.Open());
}

void MainWindowTest::cleanup()
{
    const QString left = fixture_.Close();
    QVERIFY2(left.isEmpty(), qPrintable(left));
}

} // namespace tavo::testing
