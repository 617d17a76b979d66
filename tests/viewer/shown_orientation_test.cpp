// A sheet shown upright as its EXIF orientation says: the picture turned or
// mirrored as the EXIF tag defines it, and points that go both ways.
#include <gtest/gtest.h>

#include "viewer/shown_orientation.h"

namespace {

using tavo::viewer::ShownOrientation;

// A stored picture of 5 x 3 pixels, each its own colour.
QImage Stored()
{
    QImage image(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 40, y * 80, 7));
    return image;
}

TEST(ShownOrientation, EachOrientationShowsTheStoredCornersWhereTheTagSays)
{
    // Where the stored top-left and top-right pixels are shown, as the EXIF
    // tag's values define it (1 top left as stored ... 8 turned a quarter
    // anticlockwise to be shown).
    enum Corner { TopLeft, TopRight, BottomRight, BottomLeft };
    const struct {
        int orientation;
        Corner topLeft;
        Corner topRight;
    } cases[] = {
        {1, TopLeft, TopRight},    {2, TopRight, TopLeft},     {3, BottomRight, BottomLeft},
        {4, BottomLeft, BottomRight}, {5, TopLeft, BottomLeft}, {6, TopRight, BottomRight},
        {7, BottomRight, TopRight}, {8, BottomLeft, TopLeft},
    };
    const QImage stored = Stored();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        const ShownOrientation orientation(c.orientation, stored.size());
        const QImage shown = orientation.Turned(stored);
        ASSERT_EQ(shown.size(), orientation.ShownSize());
        EXPECT_EQ(orientation.OnItsSide(), c.orientation >= 5);
        const auto at = [&shown](Corner corner) {
            const int right = shown.width() - 1;
            const int bottom = shown.height() - 1;
            switch (corner) {
            case TopLeft:
                return shown.pixel(0, 0);
            case TopRight:
                return shown.pixel(right, 0);
            case BottomRight:
                return shown.pixel(right, bottom);
            default:
                return shown.pixel(0, bottom);
            }
        };
        EXPECT_EQ(at(c.topLeft), stored.pixel(0, 0));
        EXPECT_EQ(at(c.topRight), stored.pixel(stored.width() - 1, 0));
        // Every pixel's centre goes where the image puts it, and comes back.
        for (int y = 0; y < stored.height(); ++y) {
            for (int x = 0; x < stored.width(); ++x) {
                const QPointF centre(x + 0.5, y + 0.5);
                const QPointF there = orientation.ToShown(centre);
                EXPECT_EQ(shown.pixel(int(there.x()), int(there.y())), stored.pixel(x, y));
                EXPECT_EQ(orientation.ToStored(there), centre);
            }
        }
    }
    // A value the tag does not define is shown as stored.
    EXPECT_EQ(ShownOrientation(9, QSize(5, 3)).Orientation(), 1);
    EXPECT_EQ(ShownOrientation(0, QSize(5, 3)).Orientation(), 1);
}

} // namespace
