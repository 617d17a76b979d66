#pragma once

namespace tavo {

// Loads Qt's Italian translation, so that Qt's own texts (the file dialogs,
// the question before a file is replaced, the standard buttons) speak the
// window's language whatever the user's locale. Returns whether it was found.
bool LoadQtTranslations();

} // namespace tavo
