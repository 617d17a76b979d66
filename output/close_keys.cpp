/*
 * Gives a window one action, run by either of two shortcuts, that calls its close slot.
 */
#include "output/close_keys.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace tavo {

void CloseOnEscapeAndCtrlW(QWidget* window)
{
    auto* close = new QAction(window);
    close->setShortcuts({QKeySequence(Qt::Key_Escape),
                         QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_W))});
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    // Parenting alone does not arm the shortcuts; the action must be added to a widget.
    window->addAction(close);
}

} // namespace tavo
