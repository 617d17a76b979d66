/*
 * Paints the pictures in code at fixed pixel sizes, so no image file is read. Each icon function
 * gets a filled pixmap from Blank, draws on it with a QPainter, directly or through a helper, and
 * wraps the result in a QIcon. Nothing is cached or shared, so each call paints afresh.
 */
#include "app/icons.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tavo {

namespace {

// The fill is needed because a new QPixmap holds undefined pixels; the transparent default lets
// the background show around a shape.
QPixmap Blank(int size, const QColor& fill = Qt::transparent)
{
    QPixmap pixmap(size, size);
    pixmap.fill(fill);
    return pixmap;
}

QPixmap EtaPicture(int size)
{
    QPixmap pixmap = Blank(size, Qt::white);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Whole-number arithmetic scales the letter with the picture: size 16 gives 15 pixels, size 64
    // gives 60.
    font.setPixelSize(size * 15 / 16);
    painter.setFont(font);
    painter.setPen(QColor(0xff, 0, 0));
    // The rectangle starts an eighth of the size above the top, 2 pixels at size 16, which lifts
    // the centred letter.
    painter.drawText(QRect(0, -size / 8, size, size), Qt::AlignCenter, QString(QChar(0x03B7)));
    return pixmap;
}

// The corners lie between 2 and 17, which leaves the outline room inside CheckMark's 18-pixel
// square; a change of either size must keep them matched.
QPainterPath CheckMarkPath()
{
    QPainterPath path;
    path.moveTo(2, 9);
    path.lineTo(5, 6);
    path.lineTo(8, 9);
    path.lineTo(14, 2);
    path.lineTo(17, 5);
    path.lineTo(8, 15);
    path.closeSubpath();
    return path;
}

QPixmap CheckMark(bool enabled)
{
    QPixmap pixmap = Blank(18);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (enabled) {
        painter.setPen(QPen(QColor(0, 96, 0), 1));
        painter.setBrush(QColor(0, 160, 0));
    } else {
        painter.setPen(QPen(QColor(128, 128, 128), 1));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawPath(CheckMarkPath());
    return pixmap;
}

} // namespace

QIcon WindowIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        icon.addPixmap(EtaPicture(size));
    }
    return icon;
}

QIcon CheckMarkIcon()
{
    QIcon icon;
    icon.addPixmap(CheckMark(true), QIcon::Normal);
    // Without a picture of its own, the disabled state would get one that Qt derives from the
    // normal one.
    icon.addPixmap(CheckMark(false), QIcon::Disabled);
    return icon;
}

QIcon HelpIcon()
{
    QPixmap pixmap = Blank(16);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0, 0, 128));
    painter.setBrush(QColor(0, 64, 192));
    // The half-pixel inset keeps the one-pixel outline within the 16-pixel square.
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
    painter.end();
    return QIcon(pixmap);
}

QIcon CloseIcon()
{
    QPixmap pixmap = Blank(16);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The door frame, then the door swung open towards the viewer.
    painter.setPen(QColor(64, 64, 64));
    painter.setBrush(QColor(32, 32, 32));
    painter.drawRect(QRectF(3.5, 1.5, 9, 13));
    QPolygonF door;
    // The door's left edge coincides with the frame's, while its free edge ends a pixel lower, at
    // 15.5 against 14.5.
    door << QPointF(3.5, 1.5) << QPointF(9.5, 3.5) << QPointF(9.5, 15.5) << QPointF(3.5, 14.5);
    painter.setPen(QColor(96, 48, 0));
    painter.setBrush(QColor(192, 120, 48));
    painter.drawPolygon(door);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 220, 0));
    painter.drawEllipse(QRectF(7.5, 8, 1.5, 1.5));
    painter.end();
    return QIcon(pixmap);
}

QIcon MagnifierIcon()
{
    QPixmap pixmap = Blank(16);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(48, 48, 48), 1.5));
    painter.setBrush(QColor(200, 230, 255));
    painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    painter.setPen(QPen(QColor(48, 48, 48), 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    painter.end();
    return QIcon(pixmap);
}

} // namespace tavo
