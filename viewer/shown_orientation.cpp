#include "viewer/shown_orientation.h"

#include <QTransform>

namespace tavo::viewer {

ShownOrientation::ShownOrientation(int orientation, QSize stored)
    : orientation_(orientation >= 1 && orientation <= 8 ? orientation : 1), stored_(stored)
{
}

QPointF ShownOrientation::ToStored(const QPointF& shown) const
{
    const qreal w = stored_.width();
    const qreal h = stored_.height();
    const qreal x = shown.x();
    const qreal y = shown.y();
    switch (orientation_) {
    case 2: // mirrored left to right
        return {w - x, y};
    case 3: // turned half round
        return {w - x, h - y};
    case 4: // mirrored top to bottom
        return {x, h - y};
    case 5: // rows as columns (mirrored about the main diagonal)
        return {y, x};
    case 6: // turned a quarter clockwise to be shown
        return {y, h - x};
    case 7: // mirrored about the other diagonal
        return {w - y, h - x};
    case 8: // turned a quarter anticlockwise to be shown
        return {w - y, x};
    default:
        return shown;
    }
}

QPointF ShownOrientation::ToShown(const QPointF& stored) const
{
    const qreal w = stored_.width();
    const qreal h = stored_.height();
    const qreal x = stored.x();
    const qreal y = stored.y();
    switch (orientation_) {
    case 2:
        return {w - x, y};
    case 3:
        return {w - x, h - y};
    case 4:
        return {x, h - y};
    case 5:
        return {y, x};
    case 6:
        return {h - y, x};
    case 7:
        return {h - y, w - x};
    case 8:
        return {y, w - x};
    default:
        return stored;
    }
}

QImage ShownOrientation::Turned(const QImage& stored) const
{
    // Quarter turns are exact in QImage (no pixel is resampled).
    const auto quarter = [&stored](int degrees) {
        return stored.transformed(QTransform().rotate(degrees));
    };
    switch (orientation_) {
    case 2:
        return stored.mirrored(true, false);
    case 3:
        return stored.mirrored(true, true);
    case 4:
        return stored.mirrored(false, true);
    case 5:
        return quarter(90).mirrored(true, false);
    case 6:
        return quarter(90);
    case 7:
        return quarter(90).mirrored(false, true);
    case 8:
        return quarter(270);
    default:
        return stored;
    }
}

} // namespace tavo::viewer
