#include "testing/dialog_answers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "testing/modal_answer.h"

namespace tavo::testing {

void AnswerMessageBox(std::shared_ptr<ShownBox> shown)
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

void AnswerFileDialog(const QString& text, const QString& folder, std::shared_ptr<QString> proposed)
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
