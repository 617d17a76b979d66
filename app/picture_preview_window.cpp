/*
 * Opens a tool window sized to the picture and paints the picture over the whole of it. The
 * constructor settles size and position once, from the natural size and the primary screen; after
 * that paintEvent follows the window's current size, whatever its proportions.
 */
#include "app/picture_preview_window.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QShortcut>

namespace tavo {

QSize PreviewWindowSize(QSize picture, QSize room)
{
    if (picture.isEmpty() || room.isEmpty()) {
        return picture;
    }
    if (picture.width() <= room.width() && picture.height() <= room.height()) {
        return picture;
    }
    // A very thin picture can round to nothing: 10000x2 in a room of 1728x972 gets height 0, which
    // is raised to 1.
    return picture.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

PicturePreviewWindow::PicturePreviewWindow(const QImage& picture, QWidget* parent,
                                           QSize naturalSize)
    : QDialog(parent, Qt::Tool)
{
    picture_.Set(picture);
    setWindowTitle(QStringLiteral("Preview"));
    // Esc closes it as any dialog; Ctrl+W too.
    auto* close =
        new QShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_W)), this);
    connect(close, &QShortcut::activated, this, &QDialog::reject);
    setSizeGripEnabled(true);
    const QSize natural = naturalSize.isEmpty() ? picture.size() : naturalSize;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Room is left for the window's frame and the desktop's panels.
        const QRect available = screen->availableGeometry();
        resize(PreviewWindowSize(natural, available.size() * 9 / 10));
        // After the resize, because rect() must already have the final size for the centring to
        // hold.
        move(available.center() - rect().center());
    } else {
        resize(natural);
    }
}

void PicturePreviewWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, picture_.ScaledTo(size()));
}

} // namespace tavo
