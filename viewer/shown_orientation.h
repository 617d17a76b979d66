#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>

namespace tavo::viewer {

// How a sheet is shown upright: its EXIF orientation (1 as stored, up to 8)
// as a turn or mirror of its stored rows. Shown points are those of the
// upright picture, stored points those of the rows as read; both run from 0
// to the picture's width and height (a point on a pixel's corner, not its
// centre). The count knows nothing of it.
class ShownOrientation {
public:
    ShownOrientation(int orientation, QSize stored);

    int Orientation() const { return orientation_; }
    // 5 to 8: the picture is shown on its side, its width as its height.
    bool OnItsSide() const { return orientation_ >= 5; }
    QSize ShownSize() const { return OnItsSide() ? stored_.transposed() : stored_; }

    QPointF ToStored(const QPointF& shown) const;
    QPointF ToShown(const QPointF& stored) const;
    // An image of the stored rows (whole or a part, at any reduction) as shown.
    QImage Turned(const QImage& stored) const;

private:
    int orientation_;
    QSize stored_;
};

} // namespace tavo::viewer
