#pragma once

#include <QIcon>

namespace tavo {

// The small pictures of the main window, drawn here rather than shipped.
QIcon WindowIcon();    // a red η on white
QIcon CheckMarkIcon(); // "Calcola": a green check mark, a grey outline when disabled
QIcon HelpIcon();      // "&About": a question mark
QIcon CloseIcon();     // "&Esci": an open door
QIcon MagnifierIcon(); // the preview button of the picture dialog

} // namespace tavo
