#pragma once

#include <QString>
#include <memory>

namespace tavo::testing {

// What a message box said.
struct ShownBox {
    QString title;
    QString text;
    bool critical = false;
};

// Answers the next message box with OK and records what it said.
void AnswerMessageBox(std::shared_ptr<ShownBox> shown);

// Answers the next file dialog by typing text into its name field and
// confirming, as a user would; an empty text cancels it. A folder, when given,
// is shown first so that bare names refer to it. `proposed`, when given,
// receives the name the dialog proposed before anything was typed.
void AnswerFileDialog(const QString& text, const QString& folder = QString(),
                      std::shared_ptr<QString> proposed = nullptr);

} // namespace tavo::testing
