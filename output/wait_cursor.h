#pragma once

#include <QApplication>

namespace tavo {

// Shows the wait cursor over the whole application for its own lifetime, so the
// cursor is back however the work under it ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace tavo
