/*
 * Paints a luma histogram and lets the pointer move a threshold across it. LumaAt and XOf convert
 * between widget x and luma over the same Plot rectangle, so clicks, bars and the threshold line
 * agree. Mouse presses and drags go through SetThreshold, which stores the value, asks for a
 * repaint and then emits the signal; paintEvent classes each bar by the threshold of that moment.
 */
#include "viewer/luma_histogram_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "viewer/sheet_marks.h"

namespace tavo::viewer {

namespace {

constexpr int kLumas = 256;
const QColor kOtherBar(0x90, 0x90, 0x90);
const QColor kThresholdLine(0x20, 0x20, 0x20);

} // namespace

LumaHistogramView::LumaHistogramView(const pixels::LumaHistogram& histogram, int threshold,
                                     QWidget* parent)
    : QWidget(parent), histogram_(histogram), threshold_(std::clamp(threshold, 0, kLumas - 1))
{
    setCursor(Qt::SizeHorCursor);
    setToolTip(QStringLiteral("Luminosit\u00E0 dei pixel del foglio, dal nero (0) al bianco (255)\n"
                              "Fare clic o trascinare per spostare la soglia"));
}

QSize LumaHistogramView::sizeHint() const
{
    // A pixel for each luma, plus the one pixel frame on both sides that Plot leaves out.
    return {kLumas + 2, fontMetrics().height() * 8};
}

QSize LumaHistogramView::minimumSizeHint() const
{
    return {kLumas / 2 + 2, fontMetrics().height() * 4};
}

QRect LumaHistogramView::Plot() const
{
    return rect().adjusted(1, 1, -1, -1);
}

int LumaHistogramView::LumaAt(int x) const
{
    const QRect plot = Plot();
    if (plot.width() <= 0)
        return 0;
    // A drag can carry x outside the widget, so the result is clamped. In a plot 512 wide, 100
    // pixels from its left is luma 50.
    return std::clamp(static_cast<int>((std::int64_t{x - plot.left()} * kLumas) / plot.width()), 0,
                      kLumas - 1);
}

int LumaHistogramView::XOf(int luma) const
{
    const QRect plot = Plot();
    // The middle is (luma + 1/2) * width / 256, doubled to stay in whole numbers: luma 50 in a
    // plot 512 wide lies 101 pixels in, which LumaAt turns back into 50.
    return plot.left() + static_cast<int>((std::int64_t{2 * luma + 1} * plot.width()) / (2 * kLumas));
}

void LumaHistogramView::SetThreshold(int threshold)
{
    threshold = std::clamp(threshold, 0, kLumas - 1);
    // No signal without a change. As threshold_ is set before the emit, a listener that passes the
    // same value back ends here instead of looping.
    if (threshold == threshold_)
        return;
    threshold_ = threshold;
    update();
    emit ThresholdChanged(threshold_);
}

void LumaHistogramView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QRect plot = Plot();
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    const std::uint64_t most = *std::max_element(histogram_.bins.begin(), histogram_.bins.end());
    // With a peak of 1000000, a bin of 10000 stands a tenth of the plot high, not a hundredth. An
    // empty histogram makes this 0, but then each bin is skipped before the division.
    const double top = std::sqrt(static_cast<double>(most));
    for (int luma = 0; luma < kLumas; ++luma) {
        const std::uint64_t count = histogram_.bins[static_cast<std::size_t>(luma)];
        if (count == 0)
            continue;
        // Never lower than a pixel where any pixel has this luma.
        const int height = std::max(
            1, static_cast<int>(std::lround(std::sqrt(static_cast<double>(count)) / top * plot.height())));
        // A bar's right edge is the next one's left by the same formula, so rounding leaves no
        // gaps. In a plot under 256 wide some bars come out with no width and are drawn one pixel
        // wide, the later over the earlier.
        const int left = plot.left() + static_cast<int>((std::int64_t{luma} * plot.width()) / kLumas);
        const int right = plot.left() + static_cast<int>((std::int64_t{luma + 1} * plot.width()) / kLumas);
        QColor colour = kOtherBar;
        switch (ClassifyLuma(static_cast<std::uint32_t>(luma), static_cast<std::uint8_t>(threshold_))) {
        case MarkClass::Counted:
            colour = QColor::fromRgb(kCountedColour);
            break;
        case MarkClass::Dark:
            colour = QColor::fromRgb(kDarkColour);
            break;
        case MarkClass::Paper:
            break;
        }
        painter.fillRect(QRect(left, plot.bottom() - height + 1, std::max(1, right - left), height),
                         colour);
    }
    // Drawn after the bars so that they don't cover it.
    painter.setPen(QPen(kThresholdLine, 1, Qt::DashLine));
    const int x = XOf(threshold_);
    painter.drawLine(x, plot.top(), x, plot.bottom());
}

void LumaHistogramView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SetThreshold(LumaAt(event->position().toPoint().x()));
}

void LumaHistogramView::mouseMoveEvent(QMouseEvent* event)
{
    // A move event names no single button, so the held ones are tested here, unlike in the press.
    if ((event->buttons() & Qt::LeftButton) != 0)
        SetThreshold(LumaAt(event->position().toPoint().x()));
}

} // namespace tavo::viewer
