#pragma once

class QWidget;

namespace tavo {

// Esc and Ctrl+W close the window, as they close the program's other windows
// beside the main one.
void CloseOnEscapeAndCtrlW(QWidget* window);

} // namespace tavo
