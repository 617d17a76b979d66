#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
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

#include "testing/modal_answer.h"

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

// The texts of a window that do not show whole at its present size: a label's
// or a button's text wider or taller than the room inside it, or a control
// cut by the edge of its parent or of the window; an item view's row with no
// pixel to spare around a line of its font. Each is named by its object name
// and text.
inline QStringList ClippedTexts(QWidget* window)
{
    QStringList clipped;
    const auto name = [](const QWidget* widget, const QString& text) {
        return QStringLiteral("%1 \"%2\"").arg(widget->objectName(), text);
    };
    const QRect windowRect = window->rect();
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || widget->window() != window) {
            continue;
        }
        QString text;
        QSize needed;
        QRect room = widget->contentsRect();
        const QFontMetrics metrics = widget->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (label->text().isEmpty() || !label->pixmap().isNull()) {
                continue;
            }
            text = label->text();
            if (label->wordWrap()) {
                needed = QSize(0, label->heightForWidth(room.width()));
            } else {
                needed = metrics.size(Qt::TextShowMnemonic, text);
            }
            room = room.marginsRemoved(QMargins(label->margin(), label->margin(),
                label->margin(), label->margin()));
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (button->text().isEmpty()) {
                continue;
            }
            text = button->text();
            const QSize hint = button->sizeHint();
            // What the style asks around the text and icon, beyond them.
            needed = metrics.size(Qt::TextShowMnemonic, text);
            if (!button->icon().isNull()) {
                needed.rwidth() += button->iconSize().width() + 4;
            }
            if (qobject_cast<QPushButton*>(button) != nullptr) {
                QStyleOptionButton option;
                option.initFrom(button);
                option.text = text;
                option.icon = button->icon();
                option.iconSize = button->iconSize();
                room = button->style()->subElementRect(
                    QStyle::SE_PushButtonContents, &option, button);
            } else if (hint.width() > button->width() || hint.height() > button->height()) {
                clipped << name(widget, text) + QStringLiteral(": %1 x %2 for a hint of %3 x %4")
                               .arg(button->width()).arg(button->height())
                               .arg(hint.width()).arg(hint.height());
                continue;
            }
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            const QAbstractItemModel* model = view->model();
            for (int row = 0; model != nullptr && row < model->rowCount(view->rootIndex()); ++row) {
                const QModelIndex index = model->index(row, 0, view->rootIndex());
                const QRect rowRect = view->visualRect(index);
                const int lineHeight = view->fontMetrics().height();
                // The style centres a line in its row; a grid line may take the
                // row's last pixel.
                if (rowRect.isValid() && rowRect.height() < lineHeight + 2) {
                    clipped << name(widget, index.data().toString()) +
                            QStringLiteral(": a row %1 high for a line of %2")
                                .arg(rowRect.height())
                                .arg(lineHeight);
                }
            }
            continue;
        } else {
            continue;
        }
        // A glyph may reach beyond its advance or stop short of it: a single
        // line that does not fit by its advance is measured by its ink.
        if (needed.width() > room.width() && !text.contains(QLatin1Char('\n'))) {
            needed.setWidth(metrics.tightBoundingRect(text).right() + 1);
        }
        if (needed.width() > room.width() || needed.height() > room.height()) {
            clipped << name(widget, text) + QStringLiteral(": needs %1 x %2, has %3 x %4")
                           .arg(needed.width()).arg(needed.height())
                           .arg(room.width()).arg(room.height());
            continue;
        }
        // The room the text needs, inside the parent and the window.
        const QRect textRect(room.topLeft(), needed);
        const QRect inParent(
            widget->mapTo(widget->parentWidget(), textRect.topLeft()), textRect.size());
        const QRect inWindow(widget->mapTo(window, textRect.topLeft()), textRect.size());
        if (!widget->parentWidget()->rect().contains(inParent) || !windowRect.contains(inWindow)) {
            clipped << name(widget, text) +
                    QStringLiteral(": cut at the edge of its parent or window");
        }
    }
    return clipped;
}

} // namespace tavo::testing
