// Finding what is under the pointer, and merging bars thinner than a pixel.
#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/chart_geometry.h"

namespace tavo::chart {

namespace {

// How far below the axis a bar is still pointed at (a failed sheet's mark sits
// on the axis, and a short bar is easier to hit from below).
constexpr double kBelowAxis = 6;
// Below this many device pixels a bar merges with its neighbours.
constexpr double kDenseBarPixels = 2;

} // namespace

// In slots at least a pixel wide, the height of the point does not matter: anywhere in the slot,
// above the bar or in the gap beside it, finds its sheet.
std::optional<std::int32_t> SheetAt(const ChartGeometry& geometry, QPointF point, double pixel)
{
    const QRectF& plot = geometry.plot;
    if (geometry.mode != ChartMode::Sheets || geometry.bars.empty() ||
        point.x() < plot.left() || point.x() > plot.right() || point.y() < plot.top() ||
        point.y() > plot.bottom() + kBelowAxis)
        return std::nullopt;
    const double slot = geometry.first + (point.x() - plot.left()) / geometry.slotWidth;
    // In slots. At 0.25 pixels a slot and a pixel of 1 it is 2, so a point at slot 10.5 looks at
    // slots 8 to 12.
    const double reach = geometry.slotWidth >= pixel ? 0 : pixel / geometry.slotWidth / 2;
    const std::int32_t firstInSight = geometry.bars.front().slot;
    const auto lastInSight = static_cast<std::int32_t>(firstInSight + geometry.bars.size() - 1);
    // Both ends are kept to the slots that have bars. At the plot's right edge from may pass to,
    // and then no sheet is found.
    const auto from = std::max(firstInSight, static_cast<std::int32_t>(std::floor(slot - reach)));
    const auto to = std::min(lastInSight, static_cast<std::int32_t>(std::floor(slot + reach)));
    std::optional<std::int32_t> nearest;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (std::int32_t s = from; s <= to; ++s) {
        const ChartBar& bar = geometry.bars[static_cast<std::size_t>(s - firstInSight)];
        // A failed sheet counts as having no height, not the height of its mark.
        const double top = bar.failed ? plot.bottom() : bar.rect.top();
        const double distance = std::abs(top - point.y());
        // Of bars equally near, the leftmost is kept.
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = bar.sheet;
        }
    }
    return nearest;
}

std::optional<std::size_t> BinAt(const ChartGeometry& geometry, QPointF point)
{
    const QRectF& plot = geometry.plot;
    if (geometry.mode != ChartMode::Distribution || point.y() < plot.top() ||
        point.y() > plot.bottom() + kBelowAxis)
        return std::nullopt;
    // The gaps between bars belong to none, so a point there finds nothing.
    for (std::size_t i = 0; i < geometry.bins.size(); ++i) {
        const QRectF& rect = geometry.bins[i].rect;
        if (point.x() >= rect.left() && point.x() < rect.right())
            return i;
    }
    return std::nullopt;
}

std::vector<DenseColumn> DenseColumns(const ChartGeometry& geometry, double pixel)
{
    std::vector<DenseColumn> columns;
    const QRectF& plot = geometry.plot;
    // No bar's column can equal this, so the first bar kept opens a column and columns.back() is
    // valid.
    std::int64_t current = std::numeric_limits<std::int64_t>::min();
    for (const ChartBar& bar : geometry.bars) {
        const double middle = bar.rect.center().x();
        // A middle exactly on the right edge is left out, as it would open a column beyond the
        // plot.
        if (middle < plot.left() || middle >= plot.right())
            continue;
        const auto column = static_cast<std::int64_t>(std::floor((middle - plot.left()) / pixel));
        // Bars come from left to right, so comparing with the latest column is enough. Columns in
        // which no bar's middle falls are not listed.
        if (column != current) {
            current = column;
            DenseColumn fresh;
            fresh.left = plot.left() + static_cast<double>(column) * pixel;
            fresh.high = plot.bottom();
            fresh.low = plot.bottom();
            fresh.colour = bar.colour;
            columns.push_back(fresh);
        }
        DenseColumn& dense = columns.back();
        if (bar.failed) {
            dense.failed = true;
            continue;
        }
        const double top = bar.rect.top();
        // The first measured bar replaces the starting values; otherwise low would stay at the
        // axis. It also sets the colour, in place of a failed sheet's.
        if (!dense.measured) {
            dense.measured = true;
            dense.high = dense.low = top;
            dense.colour = bar.colour;
        } else {
            // Tops of 120, 80 and 200 give high 80 and low 200.
            dense.high = std::min(dense.high, top);
            dense.low = std::max(dense.low, top);
        }
    }
    return columns;
}

bool BarsMerge(const ChartGeometry& geometry, double pixel)
{
    return geometry.mode == ChartMode::Sheets && !geometry.bars.empty() &&
           geometry.slotWidth < kDenseBarPixels * pixel;
}

} // namespace tavo::chart
