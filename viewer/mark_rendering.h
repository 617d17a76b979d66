#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>

namespace tavo::viewer {

// Draws sourceRect of a mark image (see BuildMarkImage) into an image of
// target pixels. Each target pixel stands for the source pixels whose centres
// fall inside it (so every source pixel belongs to exactly one target pixel)
// and shows the strongest mark among them: counted before dark before paper,
// paper taken from the middle one. When a target pixel is smaller than a
// source pixel it shows the source pixel under its centre. A counted pixel
// therefore stays visible at every zoom, and is never drawn wider than it is.
QImage RenderMarks(const QImage& source, const QRectF& sourceRect, const QSize& target);

} // namespace tavo::viewer
