#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "app/scaled_picture.h"

namespace tavo {

// Where the preview area draws a picture: centred at its natural size when it
// fits both ways, otherwise scaled with its proportions kept, to the area's
// full width when the picture is wider than tall, else to its full height,
// from the area's top-left corner. Where that would run past the area's other
// side (a page in a narrow pane), it is scaled to that side instead, so the
// whole picture always shows.
QRect PreviewPlacement(QSize picture, QSize area);

// The preview area beside the dialog's file list.
class PicturePreview final : public QWidget {
    Q_OBJECT
public:
    explicit PicturePreview(QWidget* parent = nullptr);

    // A null picture shows "(None)". The picture may be a reduction of the
    // sheet; it is placed as the sheet's natural size (by default its own) asks.
    void SetPicture(const QImage& picture, QSize naturalSize = QSize());
    const QImage& Picture() const { return picture_.Picture(); }
    QSize NaturalSize() const { return naturalSize_; }
    // No picture yet: "Caricamento ..." shows, under a busy cursor, until
    // SetPicture.
    void ShowLoading();
    bool Loading() const { return loading_; }

signals:
    void DoubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ScaledPicture picture_;
    QSize naturalSize_;
    bool loading_ = false;
};

} // namespace tavo
