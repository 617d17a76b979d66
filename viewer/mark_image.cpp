#include "viewer/mark_image.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "viewer/load_stop.h"

namespace tavo::viewer {

int OverviewFactor(int width, int height, int longSide)
{
    const std::int64_t longest = std::max(width, height);
    if (longest <= longSide)
        return 1;
    return static_cast<int>((longest + longSide - 1) / longSide); // no wrap near 2^31
}

QImage BlankBlockImage(const QRect& region, int factor)
{
    // In 64 bits: a width near 2^31 plus factor - 1 would wrap.
    const auto columns = static_cast<int>((std::int64_t{region.width()} + factor - 1) / factor);
    const auto rows = static_cast<int>((std::int64_t{region.height()} + factor - 1) / factor);
    QImage image(columns, rows, QImage::Format_RGB32);
    if (image.isNull())
        throw std::bad_alloc(); // Qt says no to an image it cannot hold
    image.fill(0xFFFFFFFFu); // bands no pixel of which is told are blank paper
    return image;
}

BlockGrid::BandDone IntoImage(QImage& image)
{
    return [&image](std::int32_t band, std::span<const std::uint32_t> colours) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(band));
        for (std::size_t column = 0; column < colours.size(); ++column)
            line[column] = 0xFF000000u | colours[column];
    };
}

QImage BuildMarkImage(const SheetPicture& picture, const QRect& region, int factor,
                      const std::stop_token& stop, MarkRule marks)
{
    factor = std::max(factor, 1);
    const QRect wanted = region.intersected(QRect(0, 0, picture.Width(), picture.Height()));
    if (wanted.isEmpty())
        return {};
    QImage image = BlankBlockImage(wanted, factor);
    const SheetRegion pixels{wanted.left(), wanted.top(), wanted.width(), wanted.height()};
    BlockGrid blocks(pixels, factor, BlockRule::Marks, SheetRowsComeInPasses(picture),
                     IntoImage(image), marks);
    VisitSheetPixels(picture, pixels, blocks, stop);
    ThrowIfLoadStopped(stop); // the visit returns early once stop is requested
    blocks.Finish();
    return image;
}

} // namespace tavo::viewer
