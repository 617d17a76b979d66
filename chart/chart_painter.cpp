/*
 * Paints a laid-out chart with QPainter and renders it off screen as a QImage or PNG bytes.
 * PaintChart works from back to front: background, grid, bars or bins, pooled line, axes,
 * highlight, labels. It works out how large one device pixel is in chart units and hands that to
 * the helpers that round, merge or widen bars. The helpers change pens, brushes and hints freely,
 * because PaintChart saves the caller's painter state first and restores it at the end.
 */
#include "chart/chart_painter.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

#include "chart/chart_colours.h"

namespace tavo::chart {

namespace {

constexpr double kDenseMarkSide = 7;

// fromRgb ignores the top byte, so a plain 0xRRGGBB value comes out opaque.
QColor Colour(std::uint32_t rgb)
{
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

// The flat cap ends a line exactly at its end points. Qt's default square cap would make a line of
// width 3 reach 1.5 further at each end.
QPen Pen(std::uint32_t rgb, double width)
{
    QPen pen(Colour(rgb), width);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void DrawCross(QPainter& painter, const QRectF& box)
{
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.bottomLeft(), box.topRight());
}

void DrawLines(QPainter& painter, const std::vector<ChartLine>& lines)
{
    for (const ChartLine& line : lines)
        painter.drawLine(line.from, line.to);
}

// Each column is one device pixel wide. The paler fill up to the tallest bar goes first, then the
// bars' own colour up to the shortest lies over its lower part, so the two fills can't be swapped.
void DrawDenseBars(QPainter& painter, const ChartGeometry& geometry, double pixel)
{
    const double bottom = geometry.plot.bottom();
    painter.setPen(Pen(kFailedColour, 1.5));
    for (const DenseColumn& column : DenseColumns(geometry, pixel)) {
        if (column.measured) {
            painter.fillRect(QRectF(column.left, column.high, pixel, bottom - column.high),
                             Colour(ReachedBySome(column.colour)));
            painter.fillRect(QRectF(column.left, column.low, pixel, bottom - column.low),
                             Colour(column.colour));
        }
        if (column.failed) {
            // The cross is centred 3.5 + 2 = 5.5 above the plot's bottom, so its lower edge stays
            // 2 clear of it. Antialiasing is on just for the cross: the next column's fill needs
            // hard edges.
            const QPointF middle(column.left + pixel / 2, bottom - kDenseMarkSide / 2 - 2);
            painter.setRenderHint(QPainter::Antialiasing, true);
            DrawCross(painter, QRectF(middle - QPointF(kDenseMarkSide, kDenseMarkSide) / 2,
                                      QSizeF(kDenseMarkSide, kDenseMarkSide)));
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
    }
}

// The bar on whole device pixels: its edges rounded, so that bars that touch
// stay touching and bars apart keep one width.
QRectF OnPixels(const QRectF& bar, const ChartGeometry& geometry, double pixel)
{
    const double left = std::round(bar.left() / pixel) * pixel;
    // A bar as wide as its slot rounds its right edge just as the neighbour rounds its left one,
    // so no gap opens. A narrower bar rounds its width instead: with a pixel of 0.5, a width of
    // 3.3 becomes 7 device pixels, 3.5, wherever the bar starts, and never less than one device
    // pixel.
    const double right = bar.width() >= geometry.slotWidth
        ? std::round(bar.right() / pixel) * pixel
        : left + std::max(1.0, std::round(bar.width() / pixel)) * pixel;
    return QRectF(QPointF(left, bar.top()), QPointF(right, bar.bottom()));
}

void DrawBars(QPainter& painter, const ChartGeometry& geometry, double pixel)
{
    painter.save();
    painter.setClipRect(geometry.plot.adjusted(0, -1, 0, 0));
    if (BarsMerge(geometry, pixel)) {
        DrawDenseBars(painter, geometry, pixel);
    } else {
        for (const ChartBar& bar : geometry.bars) {
            if (!bar.failed)
                painter.fillRect(OnPixels(bar.rect, geometry, pixel), Colour(bar.colour));
        }
        // Crosses come in a second pass, antialiased and on top, while the bars above keep their
        // hard edges.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Pen(kFailedColour, 1.5));
        for (const ChartBar& bar : geometry.bars) {
            if (bar.failed)
                DrawCross(painter, bar.rect);
        }
    }
    // This drops the clip, so the document lines below are not cut off at the plot's edge.
    painter.restore();
    for (const DocumentSpan& document : geometry.documents) {
        painter.setPen(Pen(document.colour, 3));
        painter.drawLine(document.line.from, document.line.to);
    }
}

// A valid bin wins over a sheet, and a bin index past the end is passed over. A sheet that has no
// bar in this geometry draws nothing.
void DrawHighlight(QPainter& painter, const ChartGeometry& geometry,
                   const ChartHighlight& highlight, double pixel)
{
    painter.setPen(Pen(kHighlightColour, 1.5));
    painter.setBrush(Qt::NoBrush);
    if (highlight.bin && *highlight.bin < geometry.bins.size()) {
        painter.drawRect(geometry.bins[*highlight.bin].rect);
        return;
    }
    if (!highlight.sheet)
        return;
    for (const ChartBar& bar : geometry.bars) {
        if (bar.sheet != *highlight.sheet)
            continue;
        // With a pixel of 0.5, a bar from 100 to 100.4 is outlined from 99.45 to 100.95, around
        // the same centre.
        QRectF rect = bar.rect;
        // A bar thinner than a pixel is shown a few pixels wide, with its top.
        if (rect.width() < 3 * pixel)
            rect = QRectF(rect.center().x() - 1.5 * pixel, rect.top(), 3 * pixel, rect.height());
        // A bar of no height (a blank page) still shows where it stands.
        if (!bar.failed && rect.height() < 3 * pixel)
            rect.setTop(rect.bottom() - 3 * pixel);
        painter.drawRect(rect.intersected(geometry.plot.adjusted(0, -2, 0, 0)));
        return;
    }
}

void DrawLabels(QPainter& painter, const ChartGeometry& geometry)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(static_cast<int>(kFontPixels));
    painter.setFont(font);
    painter.setPen(Colour(kTextColour));
    const QFontMetricsF metrics(font, painter.device());
    for (const ChartLabel& label : geometry.labels) {
        const QString text = QString::fromUtf8(label.text);
        double x = label.baseline.x();
        // Qt draws from the left end of the baseline, so the anchor is turned into a shift by the
        // measured width: a text 30 wide at x 100 starts at 85 for Middle and at 70 for End.
        if (label.anchor != TextAnchor::Start) {
            const double width = metrics.horizontalAdvance(text);
            x -= label.anchor == TextAnchor::Middle ? width / 2 : width;
        }
        painter.drawText(QPointF(x, label.baseline.y()), text);
    }
}

} // namespace

void PaintChart(QPainter& painter, const ChartGeometry& geometry, const ChartHighlight& highlight)
{
    painter.save();
    // The device transform includes the device pixel ratio: a scale of 2 makes one device pixel
    // 0.5 chart units. A scale of zero or below counts as 1, which avoids a division by zero or a
    // negative pixel.
    const double scale = painter.deviceTransform().m11();
    const double pixel = scale > 0 ? 1 / scale : 1;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRectF(QPointF(), geometry.size), Colour(kBackgroundColour));

    painter.setPen(Pen(kGridColour, 1));
    DrawLines(painter, geometry.grid);

    if (geometry.mode == ChartMode::Sheets) {
        DrawBars(painter, geometry, pixel);
    } else {
        for (const ChartBin& bin : geometry.bins)
            painter.fillRect(bin.rect, Colour(kBinColour));
    }

    QPen dashed = Pen(kPooledColour, 1.5);
    dashed.setDashPattern({4, 2}); // 6 and 3 pixels, in pen widths
    painter.setPen(dashed);
    if (geometry.pooled)
        painter.drawLine(geometry.pooled->from, geometry.pooled->to);
    if (geometry.legendLine)
        painter.drawLine(geometry.legendLine->from, geometry.legendLine->to);

    painter.setPen(Pen(kAxisColour, 1));
    DrawLines(painter, geometry.axes);
    DrawHighlight(painter, geometry, highlight, pixel);

    painter.setRenderHint(QPainter::TextAntialiasing, true);
    DrawLabels(painter, geometry);
    painter.restore();
}

QImage ChartImage(const ChartRun& run, ChartMode mode, bool sorted, QSizeF size, double scale)
{
    ChartView view;
    view.mode = mode;
    view.sorted = sorted;
    const ChartGeometry geometry = LayOutChart(run, view, size);
    QImage image((size * scale).toSize(), QImage::Format_RGB32);
    // The ratio must be set before the painter begins, so that PaintChart can draw in chart
    // pixels. A chart of 960 by 480 at scale 2 fills 1920 by 960 device pixels.
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    PaintChart(painter, geometry);
    painter.end();
    return image;
}

std::string ChartPng(const ChartRun& run, ChartMode mode, bool sorted, QSizeF size, double scale)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ChartImage(run, mode, sorted, size, scale).save(&buffer, "PNG");
    return bytes.toStdString();
}

} // namespace tavo::chart
