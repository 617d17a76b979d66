/*
 * Examines a window's layout and returns a line of text for each problem found, so an empty list
 * means none. ControlsOutside compares the controls' rectangles with their parent and the window,
 * OverlappingControls compares siblings by where they paint, and ClippedTexts compares the size of
 * a text with the room it has. ShownControls picks the widgets they start from. The widgets are
 * only read, and their present geometry is what counts, so the window must have been laid out at
 * the size to be tested before a check is called.
 */
#include "testing/window_layout_checks.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QWidget>
#include <optional>
#include <vector>

namespace tavo::testing {

namespace {

QString Named(const QWidget* widget, const QString& text = QString())
{
    return text.isEmpty() ? widget->objectName()
                          : QStringLiteral("%1 \"%2\"").arg(widget->objectName(), text);
}

// Used to make a finding recognisable. Other kinds of widget give an empty string, which Named
// then leaves out.
QString ShownText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* box = qobject_cast<const QComboBox*>(widget))
        return box->currentText();
    return {};
}

// The window's own controls that show: not those of another window (a
// dialog, a drop-down list's popup) nor those hidden.
std::vector<QWidget*> ShownControls(QWidget* window)
{
    // The search goes through all levels but does not return the window itself. isVisibleTo asks
    // whether a widget would show if the window did, so the window need not be on screen.
    std::vector<QWidget*> shown;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->isVisibleTo(window) && widget->window() == window)
            shown.push_back(widget);
    }
    return shown;
}

// Where a label paints, in its parent: the ink of a line of text, the whole
// block of a text of several lines or a word-wrapped one, or its picture.
// None for an empty label.
std::optional<QRect> LabelPaint(const QLabel* label)
{
    // A label's margin is separate from its contents margins, so contentsRect still includes it
    // and it has to be taken off here.
    const int margin = label->margin();
    const QRect room =
        label->contentsRect().marginsRemoved(QMargins(margin, margin, margin, margin));
    // Mirrors left and right for a right-to-left label, as the rectangles below need the side
    // really used.
    const Qt::Alignment align =
        QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    QRect painted;
    if (!label->pixmap().isNull()) {
        // A picture of 200 pixels at a device ratio of 2 takes up 100 in the layout.
        const QSize size = label->pixmap().deviceIndependentSize().toSize();
        painted = QStyle::alignedRect(label->layoutDirection(), align, size, room);
    } else if (label->text().isEmpty()) {
        return std::nullopt;
    } else {
        const QString& text = label->text();
        const QFontMetrics metrics = label->fontMetrics();
        const int flags =
            int(align) | Qt::TextShowMnemonic | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
        // The box is as high as the font's line and placed in the room by the alignment, so it is
        // larger than the ink.
        painted = metrics.boundingRect(room, flags, text);
        if (!label->wordWrap() && !text.contains(QLatin1Char('\n'))) {
            // One line: its glyphs' ink about the baseline the text is set on.
            const QRect ink = metrics.tightBoundingRect(text);
            // The tight rectangle is measured from the baseline, with a negative top. For a box at
            // 10, an ascent of 12 and an ink top of -9, the ink starts at 10 + 12 - 9 = 13.
            painted = ink.translated(painted.left(), painted.top() + metrics.ascent());
        }
    }
    // In the parent's coordinates, so that siblings can be compared with each other.
    return QRect(label->mapToParent(painted.topLeft()), painted.size());
}

// A label's ink as it paints it, in an image of its size: its text at its
// font and alignment, or its picture.
QImage LabelInk(const QLabel* label)
{
    // One image pixel per layout pixel, so a point in the label is the same point in the image;
    // InksMeet depends on that. The transparent ground lets alpha alone tell how far a pixel is
    // covered.
    QImage ink(label->size(), QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    QPainter painter(&ink);
    // Room, alignment and the picture's precedence over text must stay as in LabelPaint, because
    // InksMeet looks only where the rectangles from there cross.
    const int margin = label->margin();
    const QRect room =
        label->contentsRect().marginsRemoved(QMargins(margin, margin, margin, margin));
    const Qt::Alignment align =
        QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    if (!label->pixmap().isNull()) {
        const QSize size = label->pixmap().deviceIndependentSize().toSize();
        painter.drawPixmap(QStyle::alignedRect(label->layoutDirection(), align, size, room),
                           label->pixmap());
    } else {
        painter.setFont(label->font());
        // An opaque pen, whatever the label's own colour, so that alpha measures the glyph and not
        // the palette.
        painter.setPen(Qt::black);
        painter.drawText(room,
                         int(align) | Qt::TextShowMnemonic
                             | (label->wordWrap() ? int(Qt::TextWordWrap) : 0),
                         label->text());
    }
    return ink;
}

// Whether two labels' inks meet within `where` (in their parent): a pixel at
// least half covered by each. Type may tuck one text into the corner of
// another's box (a subscript under a letter's tail) without touching it.
bool InksMeet(const QLabel* a, const QLabel* b, const QRect& where)
{
    const QImage inkA = LabelInk(a);
    const QImage inkB = LabelInk(b);
    for (int y = where.top(); y <= where.bottom(); ++y) {
        for (int x = where.left(); x <= where.right(); ++x) {
            // Taking off the label's position turns a point of the parent into one of the image.
            // This holds only if both labels have the same parent.
            const QPoint inA = QPoint(x, y) - a->pos();
            const QPoint inB = QPoint(x, y) - b->pos();
            // The painted rectangle can reach beyond the label, so the point is checked before the
            // pixel is read. An alpha of 128 of 255 counts as half covered; fainter smoothed edges
            // do not.
            if (inkA.valid(inA) && inkB.valid(inB) && qAlpha(inkA.pixel(inA)) >= 128
                && qAlpha(inkB.pixel(inB)) >= 128) {
                return true;
            }
        }
    }
    return false;
}

// Where a control paints, in its parent.
std::optional<QRect> Paint(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return LabelPaint(label);
    // Anything but a label counts with its whole rectangle, even where it paints nothing.
    return control->geometry();
}

// Whether a widget holds controls side by side (the window, a group box, a
// plain frame or widget), rather than being a control made of parts.
bool IsContainer(const QWidget* widget, const QWidget* window)
{
    if (widget == window || qobject_cast<const QGroupBox*>(widget) != nullptr)
        return true;
    // Compares the exact class, since a cast would succeed for every control: all are QWidgets,
    // and QLabel is itself a QFrame. A subclass with its own meta-object is therefore taken as one
    // control, and its children are not compared.
    const QMetaObject* kind = widget->metaObject();
    return kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject;
}

} // namespace

QStringList ControlsOutside(QWidget* window)
{
    QStringList outside;
    const QRect windowRect = window->rect();
    for (QWidget* control : ShownControls(window)) {
        const QRect inWindow(control->mapTo(window, QPoint(0, 0)), control->size());
        // Both rectangles are in the parent's coordinates. A control flush with the edge is
        // inside; one at x 90 and 20 wide in a parent of 100 is not. The window is tested only if
        // the parent holds the control, so a control is reported once at most.
        if (!control->parentWidget()->rect().contains(control->geometry())) {
            outside << Named(control, ShownText(control)) + QStringLiteral(": out of its parent");
        } else if (!windowRect.contains(inWindow)) {
            outside << Named(control, ShownText(control)) + QStringLiteral(": out of the window");
        }
    }
    return outside;
}

QStringList OverlappingControls(QWidget* window,
                                const std::vector<std::pair<QString, QString>>& drawnTogether)
{
    // Pairs meant to be drawn over each other, matched by object name in either order.
    const auto together = [&drawnTogether](const QWidget* a, const QWidget* b) {
        for (const auto& [first, second] : drawnTogether) {
            if ((a->objectName() == first && b->objectName() == second)
                || (a->objectName() == second && b->objectName() == first)) {
                return true;
            }
        }
        return false;
    };
    QStringList overlapping;
    // The window goes in by hand because ShownControls does not return it.
    std::vector<QWidget*> containers{window};
    for (QWidget* widget : ShownControls(window)) {
        if (IsContainer(widget, window))
            containers.push_back(widget);
    }
    for (QWidget* container : containers) {
        std::vector<std::pair<QWidget*, QRect>> painted;
        // Only siblings are compared. A control lying on its own container is no overlap, and a
        // nested container counts as a single rectangle among its siblings.
        for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisibleTo(window) || child->window() != window)
                continue;
            if (const std::optional<QRect> paint = Paint(child); paint && !paint->isEmpty())
                painted.emplace_back(child, *paint);
        }
        for (std::size_t i = 0; i < painted.size(); ++i) {
            // Starting after i meets each pair once and no control with itself.
            for (std::size_t j = i + 1; j < painted.size(); ++j) {
                const auto& [a, aRect] = painted[i];
                const auto& [b, bRect] = painted[j];
                const auto* aLabel = qobject_cast<const QLabel*>(a);
                const auto* bLabel = qobject_cast<const QLabel*>(b);
                // The cheap tests come first, and images are drawn only for two labels whose
                // rectangles cross. If either is another kind of control, crossing rectangles are
                // enough. Rectangles that merely adjoin, such as x 0 to 9 and 10 to 19, do not
                // intersect.
                if (aRect.intersects(bRect) && !together(a, b)
                    && (aLabel == nullptr || bLabel == nullptr
                        || InksMeet(aLabel, bLabel, aRect & bRect))) {
                    overlapping << QStringLiteral("%1 and %2 meet in %3 x %4 at %5, %6")
                                       .arg(Named(a, ShownText(a)), Named(b, ShownText(b)))
                                       .arg((aRect & bRect).width())
                                       .arg((aRect & bRect).height())
                                       .arg((aRect & bRect).x())
                                       .arg((aRect & bRect).y());
                }
            }
        }
    }
    return overlapping;
}

namespace {

// A drop-down list's items that do not fit the field that shows the one
// picked, at its font.
QStringList ClippedItems(const QComboBox* box)
{
    QStringList clipped;
    // Filled by hand because the box's own initStyleOption is protected. The style uses these
    // settings to place the edit field, so a missing one could give the wrong width.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    option.iconSize = box->iconSize();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, box);
    const QFontMetrics metrics = box->fontMetrics();
    // Goes through all the items and not just the current one, since any of them may be picked
    // later.
    for (int item = 0; item < box->count(); ++item) {
        const QString text = box->itemText(item);
        int needed = metrics.horizontalAdvance(text);
        // An icon adds its width and 4 pixels: a text of 60 with an icon of 16 needs 80.
        if (!box->itemIcon(item).isNull())
            needed += box->iconSize().width() + 4;
        if (needed > field.width() || metrics.height() > field.height()) {
            clipped << Named(box, text)
                    + QStringLiteral(": needs %1 x %2, has %3 x %4")
                          .arg(needed)
                          .arg(metrics.height())
                          .arg(field.width())
                          .arg(field.height());
        }
    }
    return clipped;
}

} // namespace

QStringList ClippedTexts(QWidget* window)
{
    QStringList clipped;
    const QRect windowRect = window->rect();
    for (QWidget* widget : ShownControls(window)) {
        QString text;
        QSize needed;
        QRect room = widget->contentsRect();
        const QFontMetrics metrics = widget->fontMetrics();
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // A label with a picture shows that instead of text, so there is no text to measure.
            if (label->text().isEmpty() || !label->pixmap().isNull()) {
                continue;
            }
            text = label->text();
            if (label->wordWrap()) {
                // A wrapped label breaks its lines to suit the width, so the needed width is 0,
                // which passes the width test, and only the height is compared.
                needed = QSize(0, label->heightForWidth(room.width()));
            } else {
                needed = metrics.size(Qt::TextShowMnemonic, text);
            }
            room = room.marginsRemoved(
                QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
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
            // For a push button the style tells the room inside its frame. Other buttons, such as
            // check boxes, must first be as large as their size hint; one that is smaller is
            // reported at once, and the rest go on to the common test with their contents
            // rectangle.
            if (qobject_cast<QPushButton*>(button) != nullptr) {
                QStyleOptionButton option;
                option.initFrom(button);
                option.text = text;
                option.icon = button->icon();
                option.iconSize = button->iconSize();
                room =
                    button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            } else if (hint.width() > button->width() || hint.height() > button->height()) {
                clipped << Named(widget, text)
                        + QStringLiteral(": %1 x %2 for a hint of %3 x %4")
                              .arg(button->width())
                              .arg(button->height())
                              .arg(hint.width())
                              .arg(hint.height());
                continue;
            }
        } else if (auto* box = qobject_cast<QComboBox*>(widget)) {
            // ClippedItems makes its own reports, so the common test below is skipped.
            clipped << ClippedItems(box);
            continue;
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            const QAbstractItemModel* model = view->model();
            // Only the heights of the rows directly under the root are checked, by their first
            // column. A view without a model has none.
            for (int row = 0; model != nullptr && row < model->rowCount(view->rootIndex()); ++row) {
                const QModelIndex index = model->index(row, 0, view->rootIndex());
                const QRect rowRect = view->visualRect(index);
                const int lineHeight = view->fontMetrics().height();
                // The style centres a line in its row; a grid line may take the
                // row's last pixel.
                if (rowRect.isValid() && rowRect.height() < lineHeight + 2) {
                    clipped << Named(widget, index.data().toString())
                            + QStringLiteral(": a row %1 high for a line of %2")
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
            // right() is the last column of ink, hence the 1. With an advance of 43, a room of 42
            // and ink ending at column 41, the width becomes 42 and the text fits.
            needed.setWidth(metrics.tightBoundingRect(text).right() + 1);
        }
        if (needed.width() > room.width() || needed.height() > room.height()) {
            clipped << Named(widget, text)
                    + QStringLiteral(": needs %1 x %2, has %3 x %4")
                          .arg(needed.width())
                          .arg(needed.height())
                          .arg(room.width())
                          .arg(room.height());
            continue;
        }
        // The room the text needs, inside the parent and the window.
        const QRect textRect(room.topLeft(), needed);
        // A widget can have room for its text and still stick out of its parent or the window,
        // which would cut the text. The rectangle is set at the room's top left corner, whatever
        // the alignment.
        const QRect inParent(widget->mapTo(widget->parentWidget(), textRect.topLeft()),
                             textRect.size());
        const QRect inWindow(widget->mapTo(window, textRect.topLeft()), textRect.size());
        if (!widget->parentWidget()->rect().contains(inParent) || !windowRect.contains(inWindow)) {
            clipped << Named(widget, text)
                    + QStringLiteral(": cut at the edge of its parent or window");
        }
    }
    return clipped;
}

} // namespace tavo::testing
