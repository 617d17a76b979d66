/*
 * Draws one picture, or a short text in its place, inside a one-pixel frame. SetPicture and
 * ShowLoading change the state and ask for a repaint; paintEvent then places the picture by its
 * natural size, not by the pixels held, and draws it scaled to that rectangle.
 */
#include "app/picture_preview.h"

#include <QPainter>

namespace tavo {

QRect PreviewPlacement(QSize picture, QSize area)
{
    if (picture.isEmpty() || area.isEmpty()) {
        return {};
    }
    // 64 bits, since the products of two sides below could overflow an int.
    const qint64 pw = picture.width();
    const qint64 ph = picture.height();
    const qint64 aw = area.width();
    const qint64 ah = area.height();
    if (pw <= aw && ph <= ah) {
        return QRect(int((aw - pw) / 2), int((ah - ph) / 2), int(pw), int(ph));
    }
    // In a 148x148 area, 2480x3508 becomes 104x148. In a 100x300 area, 1000x1200 would need a
    // width of 250 at full height, so it takes the full width instead: 100x120.
    const bool toFullWidth = pw > ph ? ph * aw / pw <= ah : pw * ah / ph > aw;
    if (toFullWidth) {
        return QRect(0, 0, int(aw), int(ph * aw / pw));
    }
    return QRect(0, 0, int(pw * ah / ph), int(ah));
}

PicturePreview::PicturePreview(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(150, 150);
    setToolTip(QString());
}

void PicturePreview::SetPicture(const QImage& picture, QSize naturalSize)
{
    if (loading_) {
        loading_ = false;
        unsetCursor();
    }
    picture_.Set(picture);
    naturalSize_ = picture.isNull()   ? QSize()
        : naturalSize.isEmpty()        ? picture.size()
                                       : naturalSize;
    update();
}

void PicturePreview::ShowLoading()
{
    // Must come first: SetPicture ends any loading state, so a flag and cursor set before it would
    // be lost.
    SetPicture(QImage());
    loading_ = true;
    setCursor(Qt::BusyCursor);
}

void PicturePreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    if (Picture().isNull()) {
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(inside, Qt::AlignCenter,
            loading_ ? QStringLiteral("Caricamento ...") : QStringLiteral("(None)"));
        return;
    }
    const QRect placed =
        PreviewPlacement(naturalSize_, inside.size()).translated(inside.topLeft());
    painter.drawImage(placed.topLeft(), picture_.ScaledTo(placed.size()));
}

void PicturePreview::mouseDoubleClickEvent(QMouseEvent*)
{
    if (!Picture().isNull()) {
        emit DoubleClicked();
    }
}

} // namespace tavo
