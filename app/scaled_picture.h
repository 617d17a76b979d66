#pragma once

#include <QImage>
#include <QSize>

namespace tavo {

// A picture drawn into a rectangle of any size, reduced by averaging (so thin
// strokes stay visible) and kept for the next paint at the same size.
class ScaledPicture {
public:
    void Set(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    const QImage& ScaledTo(QSize size);

private:
    QImage picture_;
    QImage scaled_;
};

} // namespace tavo
