/*
 * Keeps a picture and its latest scaled copy, which ScaledTo remakes when another size is asked
 * for.
 */
#include "app/scaled_picture.h"

namespace tavo {

void ScaledPicture::Set(const QImage& picture)
{
    picture_ = picture;
    // Otherwise a new picture would show the old one's copy at an unchanged size.
    scaled_ = QImage();
}

const QImage& ScaledPicture::ScaledTo(QSize size)
{
    if (picture_.isNull() || picture_.size() == size) {
        return picture_;
    }
    if (scaled_.size() != size) {
        scaled_ = picture_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return scaled_;
}

} // namespace tavo
