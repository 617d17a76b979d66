#pragma once

#include <QDialog>
#include <QImage>
#include <QSize>

#include "app/scaled_picture.h"

namespace tavo {

// The size the "Preview" window opens at: the picture's natural size when it
// fits the room, otherwise scaled down with its proportions kept.
QSize PreviewWindowSize(QSize picture, QSize room);

// The "Preview" window: the picture at its natural size (by default its own),
// or scaled down keeping its proportions when that does not fit the screen;
// stretched to fill the window when the user resizes it. Esc closes it.
class PicturePreviewWindow final : public QDialog {
    Q_OBJECT
public:
    PicturePreviewWindow(const QImage& picture, QWidget* parent, QSize naturalSize = QSize());

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScaledPicture picture_;
};

} // namespace tavo
