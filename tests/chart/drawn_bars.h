#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "chart/chart_colours.h"
#include "chart/chart_geometry.h"

// Whether a picture of a chart (drawn by us, by Qt SVG or by a browser) shows
// its bars where the geometry puts them, in their colours.
namespace tavo::chart::testing {

// The largest difference of a channel.
inline int Distance(QRgb pixel, std::uint32_t colour)
{
    const QColor a(pixel);
    const QColor b = QColor::fromRgb(static_cast<QRgb>(colour));
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

inline bool Reddish(QRgb pixel)
{
    const QColor c(pixel);
    return c.red() > 150 && c.green() < 130 && c.blue() < 130;
}

// Checks each bar of geometry in image, whose pixels are the chart's times
// scale: its colour at its middle, the background above its top; a red mark
// for a failed sheet; the pooled line's red left of the first bar.
inline void ExpectBarsDrawn(const QImage& image, const ChartGeometry& geometry, double scale,
                            const std::string& drawnBy)
{
    SCOPED_TRACE(drawnBy);
    ASSERT_EQ(image.size(), (geometry.size * scale).toSize());
    const auto at = [&](double x, double y) {
        return image.pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    for (const ChartBar& bar : geometry.bars) {
        SCOPED_TRACE("sheet " + std::to_string(bar.sheet));
        const QRectF& rect = bar.rect;
        if (bar.failed) {
            int red = 0;
            for (double x = rect.left(); x <= rect.right(); x += 0.5 / scale)
                for (double y = rect.top(); y <= rect.bottom(); y += 0.5 / scale)
                    red += Reddish(at(x, y));
            EXPECT_GE(red, 4) << "the failure's mark";
            EXPECT_GT(Distance(at(rect.center().x(), rect.top() - 20), bar.colour), 40)
                << "a failed sheet's slot is a gap";
            continue;
        }
        if (rect.height() >= 3) {
            // Its top, middle and foot, where the pooled line does not cross it.
            int seen = 0;
            for (const double y : {rect.top() + 1.5, rect.center().y(), rect.bottom() - 2}) {
                if (geometry.pooled && std::abs(y - geometry.pooled->from.y()) < 3)
                    continue;
                ++seen;
                EXPECT_LE(Distance(at(rect.center().x(), y), bar.colour), 12) << "at " << y;
            }
            EXPECT_GE(seen, 1);
        } else {
            EXPECT_GT(Distance(at(rect.center().x(), geometry.plot.bottom() - 3), bar.colour), 40)
                << "a bar of no height";
        }
        if (rect.top() - 4 > geometry.plot.top() + 2) {
            EXPECT_GT(Distance(at(rect.center().x(), rect.top() - 4), bar.colour), 40)
                << "above the bar";
        }
    }
    if (geometry.pooled) {
        // Along a dash's length (6 pixels on, 3 off) where no bar reaches the line.
        const double y = geometry.pooled->from.y();
        const auto clear = [&](double from) {
            return std::none_of(geometry.bars.begin(), geometry.bars.end(), [&](const ChartBar& bar) {
                return bar.rect.right() >= from && bar.rect.left() <= from + 10 &&
                       bar.rect.top() <= y + 3;
            });
        };
        const auto reddish = [&](double x) {
            bool red = false;
            for (double dy = -1.5; dy <= 1.5; dy += 0.5 / scale)
                red = red || Reddish(at(x, y + dy));
            return red;
        };
        double from = geometry.plot.left() + 1;
        while (from + 10 < geometry.plot.right() && !clear(from))
            from += 1;
        if (clear(from)) {
            bool red = false;
            for (double x = from; x <= from + 10; x += 1 / scale)
                red = red || reddish(x);
            EXPECT_TRUE(red) << "the pooled line, right of " << from;
        } else {
            // Bars all along it: the line is drawn over them, dashed.
            int red = 0;
            for (double x = geometry.plot.left(); x < geometry.plot.right(); x += 1)
                red += reddish(x);
            EXPECT_GE(red, geometry.plot.width() / 3) << "the pooled line over the bars";
        }
    }
}

} // namespace tavo::chart::testing
