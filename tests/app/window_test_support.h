#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "modal_answer.h"

namespace tavo::testing {

// What a message box said.
struct ShownBox {
    QString title;
    QString text;
    bool critical = false;
};

// Answers the next message box with OK and records what it said.
inline void AnswerMessageBox(std::shared_ptr<ShownBox> shown)
{
    AnswerModal<QMessageBox>([shown](QMessageBox* box) {
        shown->title = box->windowTitle();
        shown->text = box->text();
        shown->critical = box->icon() == QMessageBox::Critical;
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->done(0);
        }
    });
}

// Answers the next file dialog by typing text into its name field and
// confirming, as a user would; an empty text cancels it. A folder, when given,
// is shown first so that bare names refer to it.
inline void AnswerFileDialog(const QString& text, const QString& folder = QString(),
    std::shared_ptr<QString> proposed = nullptr)
{
    AnswerModal<QFileDialog>([text, folder, proposed](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (proposed && name != nullptr) {
            *proposed = name->text();
        }
        if (text.isEmpty() || name == nullptr) {
            dialog->reject();
            return;
        }
        if (!folder.isEmpty()) {
            dialog->setDirectory(folder);
        }
        // Typing goes to the focused name field; the dialog treats a field
        // without the focus as a display of its list's selection.
        // (Activation on the offscreen platform is asynchronous and may be
        // overtaken by a late activation of the main window; this is not.)
        QApplication::setActiveWindow(dialog);
        name->setFocus();
        if (!name->hasFocus()) {
            qWarning("the file dialog's name field did not take the focus");
        }
        name->setText(text);
        // The user clicks the dialog's Open or Save button; a disabled one
        // would leave the dialog open, so the dialog is cancelled instead and
        // the test finds nothing added.
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* confirm = nullptr;
        if (buttons != nullptr) {
            confirm = buttons->button(dialog->acceptMode() == QFileDialog::AcceptSave
                    ? QDialogButtonBox::Save
                    : QDialogButtonBox::Open);
        }
        if (confirm == nullptr || !confirm->isEnabled()) {
            qWarning("the file dialog cannot be confirmed with \"%s\"", qPrintable(text));
            dialog->reject();
            return;
        }
        confirm->click();
    });
}

} // namespace tavo::testing
