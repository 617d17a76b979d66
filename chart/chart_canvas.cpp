/*
 * Shows a run's chart in a widget and turns mouse, wheel and keys into a new view or highlight.
 * Changes of view pass through Show, which stores the view, lays the chart out again, repaints and
 * emits ViewChanged; a resize only lays out again. Painting, hit tests, zooming and panning all
 * read the stored geometry, so it has to be laid out anew whenever the view or the size changes. A
 * press that moves far enough becomes a pan; one that doesn't is a click and may activate a sheet.
 */
#include "chart/chart_canvas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "chart/chart_texts.h"

namespace tavo::chart {

namespace {

// One notch of the wheel, or one press of + or -, shows this much more or less.
constexpr double kZoomStep = 1.25;
// The arrow keys move the view by this share of what is in sight.
constexpr double kPanShare = 0.1;

// The tip as rich text, so that a name holding markup shows as it is, each
// line as it stands.
QString TipText(const QString& text)
{
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped()
        + QStringLiteral("</p>");
}

} // namespace

ChartCanvas::ChartCanvas(std::shared_ptr<const ChartRun> run, QWidget* parent)
    : QWidget(parent), run_(std::move(run))
{
    // Without tracking, moves arrive only while a button is held, and hovering would show nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so PaintChart has to cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    LayOut();
}

QSize ChartCanvas::sizeHint() const
{
    return {960, 480};
}

QSize ChartCanvas::minimumSizeHint() const
{
    return {320, 200};
}

void ChartCanvas::LayOut()
{
    geometry_ = LayOutChart(*run_, view_, QSizeF(size()));
    // The view as the run can show it: a pan or zoom past the ends stops there.
    if (view_.mode == ChartMode::Sheets) {
        // Written back so that the next pan or zoom starts from what is really shown. A span of 0
        // stands for the whole run. Other modes leave both values alone, so the sheets come back
        // at the same place.
        view_.first = geometry_.first;
        view_.span = geometry_.span >= geometry_.slotCount ? 0 : geometry_.span;
    }
}

void ChartCanvas::Show(const ChartView& view)
{
    // Another mode or order puts something else under the pointer; a mere pan or zoom keeps the
    // highlight.
    if (view.mode != view_.mode || view.sorted != view_.sorted)
        highlight_ = {};
    view_ = view;
    LayOut();
    update();
    emit ViewChanged();
}

void ChartCanvas::SetMode(ChartMode mode)
{
    // Setting the current mode again emits no ViewChanged, so a control that answers the signal by
    // setting it cannot loop.
    if (view_.mode == mode)
        return;
    ChartView view = view_;
    view.mode = mode;
    Show(view);
}

void ChartCanvas::SetSorted(bool sorted)
{
    if (view_.sorted == sorted)
        return;
    ChartView view = view_;
    view.sorted = sorted;
    Show(view);
}

void ChartCanvas::ShowAll()
{
    ChartView view = view_;
    view.first = 0;
    view.span = 0;
    Show(view);
}

void ChartCanvas::ShowFrom(double first)
{
    ChartView view = view_;
    view.first = first;
    Show(view);
}

// Keeps the slot under x in place. With a plot 800 wide showing 100 slots from 0, x at its middle
// is slot 50; a factor of 1.25 leaves 80 slots, each 10 wide, so the view starts at 50 - 400 / 10
// = 10. LayOut then stops it at the ends.
void ChartCanvas::ZoomAbout(double factor, double x)
{
    // Written as a negation so that a NaN factor is refused too.
    if (view_.mode != ChartMode::Sheets || geometry_.slotCount == 0 || !(factor > 0))
        return;
    const QRectF& plot = geometry_.plot;
    const double offset = std::clamp(x, plot.left(), plot.right()) - plot.left();
    const double slotAtX = geometry_.first + offset / geometry_.slotWidth;
    // A run shorter than kFewestSlotsShown lowers the limit to its own length; otherwise clamp's
    // lower bound would exceed its upper one.
    const double fewest = std::min<double>(geometry_.slotCount, kFewestSlotsShown);
    ChartView view = view_;
    view.span = std::clamp(geometry_.span / factor, fewest, double(geometry_.slotCount));
    view.first = slotAtX - offset / (plot.width() / view.span);
    Show(view);
}

QString ChartCanvas::HoverText() const
{
    if (highlight_.sheet)
        return QString::fromUtf8(
            SheetHoverText(run_->sheets[static_cast<std::size_t>(*highlight_.sheet)]));
    if (highlight_.bin) {
        const ChartBin& bin = geometry_.bins[*highlight_.bin];
        return QString::fromUtf8(BinText(bin.lower, bin.upper, bin.count));
    }
    return {};
}

void ChartCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintChart(painter, geometry_, highlight_);
}

void ChartCanvas::resizeEvent(QResizeEvent*)
{
    LayOut();
}

void ChartCanvas::Hover(QPointF point, QPoint globalPoint)
{
    ChartHighlight found;
    if (view_.mode == ChartMode::Sheets)
        found.sheet = SheetAt(geometry_, point, 1 / devicePixelRatioF());
    else
        found.bin = BinAt(geometry_, point);
    // Moving within the same sheet or bin neither repaints nor moves the tip.
    if (found.sheet == highlight_.sheet && found.bin == highlight_.bin)
        return;
    highlight_ = found;
    update();
    ShowHoverTip(globalPoint);
}

void ChartCanvas::ShowHoverTip(QPoint globalPoint)
{
    const QString text = HoverText();
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPoint, TipText(text), this);
}

void ChartCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = event->position();
    if (pressedAt_ && (event->buttons() & Qt::LeftButton) && view_.mode == ChartMode::Sheets) {
        // Small jitters below the system's drag distance leave the press a click.
        if (!dragged_ && (point - *pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
            dragged_ = true;
            setCursor(Qt::ClosedHandCursor);
            QToolTip::hideText();
        }
        if (dragged_ && geometry_.slotWidth > 0)
            ShowFrom(firstAtPress_ - (point.x() - pressedAt_->x()) / geometry_.slotWidth);
        return;
    }
    Hover(point, event->globalPosition().toPoint());
}

void ChartCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressedAt_ = event->position();
    firstAtPress_ = geometry_.first;
    dragged_ = false;
}

void ChartCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressedAt_)
        return QWidget::mouseReleaseEvent(event);
    // Read before the drag state is cleared below.
    const bool click = !dragged_;
    pressedAt_.reset();
    dragged_ = false;
    unsetCursor();
    if (!click)
        return;
    if (const auto sheet = SheetAt(geometry_, event->position(), 1 / devicePixelRatioF()))
        emit SheetActivated(*sheet);
}

void ChartCanvas::wheelEvent(QWheelEvent* event)
{
    // A wheel notch is 120 units; finer devices send less, and 60 zooms by the square root of
    // kZoomStep. Negative values zoom out.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0)
        return QWidget::wheelEvent(event);
    ZoomAbout(std::pow(kZoomStep, notches), event->position().x());
    event->accept();
}

void ChartCanvas::leaveEvent(QEvent* event)
{
    if (highlight_.sheet || highlight_.bin) {
        highlight_ = {};
        update();
    }
    QToolTip::hideText();
    QWidget::leaveEvent(event);
}

void ChartCanvas::keyPressEvent(QKeyEvent* event)
{
    const double middle = geometry_.plot.center().x();
    switch (event->key()) {
    case Qt::Key_Plus:
    // On many keyboards the plus shares its key with the equals sign, so this works without Shift.
    case Qt::Key_Equal:
        ZoomAbout(kZoomStep, middle);
        break;
    case Qt::Key_Minus:
        ZoomAbout(1 / kZoomStep, middle);
        break;
    case Qt::Key_Home:
        ShowAll();
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (view_.mode == ChartMode::Sheets) {
            // With 50 slots in sight, one press moves the view by 5.
            const double step = geometry_.span * kPanShare;
            ShowFrom(geometry_.first + (event->key() == Qt::Key_Left ? -step : step));
        }
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace tavo::chart
