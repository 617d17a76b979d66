#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QWidget;

namespace tavo::testing {

// What a user sees of a window at its present size, as lists of what is
// wrong (empty when nothing is), each entry naming the control by its object
// name and text.

// The controls not wholly inside their parent and the window.
QStringList ControlsOutside(QWidget* window);

// The controls that cover one another: two visible controls side by side in
// one container whose painted parts meet. A label paints only its text (or
// its picture), so two labels may share room where their inks do not meet;
// every other control paints its whole rectangle. The pairs drawnTogether
// (by object name) make one sign of two controls and may meet.
QStringList OverlappingControls(QWidget* window,
                                const std::vector<std::pair<QString, QString>>& drawnTogether = {});

// The texts that do not show whole: a label's, a button's or a drop-down
// list's text (each of its items, as any may be picked) wider or taller than
// the room inside it at its font, or cut by the edge of its parent or of the
// window; an item view's row with no pixel to spare around a line of its font.
QStringList ClippedTexts(QWidget* window);

} // namespace tavo::testing
