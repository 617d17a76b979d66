/*
 * Draws a sheet that can be zoomed, panned and given a draggable region. The scale and the scroll
 * bars determine PageRect, from which the conversions between viewport, upright and stored
 * coordinates follow. Painting draws from the overview or a usable tile, and starts a timer when a
 * finer tile is wanted; the timer leads to DecodeTile, whose background work ends in ShowTile or
 * TileFailed, and a new tile asks for another paint. Mouse input either drags region edges or
 * moves the scroll bars.
 */
#include "viewer/sheet_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "measure/errors/error.h"
#include "measure/sheet_rows.h"
#include "output/default_error_box.h"
#include "viewer/load_stop.h"
#include "viewer/mark_image.h"
#include "viewer/mark_rendering.h"

namespace tavo::viewer {

namespace {

constexpr double kZoomStep = 1.25;
constexpr double kMaximumScale = 32;
constexpr int kFitMargin = 8;         // viewport pixels around a fitted page
constexpr int kTileDelayMs = 40;      // lets a run of wheel steps settle first
// 2^30 stays well below the largest int, 2^31 - 1, leaving room for sums of page positions and
// sizes.
constexpr double kLargestPageSide = 1 << 30; // viewport pixels
const QColor kBackground(0x6E, 0x6E, 0x6E);
const QColor kPageEdge(0x40, 0x40, 0x40);
const QColor kOutsideRegion(0x50, 0x50, 0x50, 0x90); // greys what a run leaves out
const QColor kRegionEdge(0x00, 0x78, 0xD7);
constexpr double kEdgeReach = 5; // viewport pixels either side of an edge that grab it

} // namespace

// orientation_ reads sheet_, not the moved-from parameter, so sheet_ must stay declared before
// orientation_ in the class.
SheetView::SheetView(ViewedSheet sheet, QWidget* parent)
    : QAbstractScrollArea(parent), sheet_(std::move(sheet)),
      orientation_(SheetOrientation(sheet_.picture),
                   QSize(sheet_.picture.Width(), sheet_.picture.Height()))
{
    setFrameShape(QFrame::NoFrame);
    viewport()->setCursor(Qt::OpenHandCursor);
    // Qt no longer clears the viewport before a paint, so paintEvent has to fill the whole of it
    // itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(24);
    verticalScrollBar()->setSingleStep(24);
    tileTimer_.setSingleShot(true);
    tileTimer_.setInterval(kTileDelayMs);
    connect(&tileTimer_, &QTimer::timeout, this, &SheetView::DecodeTile);
    // A first value only; while fitting_ holds, resizeEvent computes it again for the real
    // viewport size.
    scale_ = FitScale();
}

int SheetView::ShownFactor() const
{
    const Tile* tile = UsableTile();
    return tile ? tile->factor : sheet_.overviewFactor;
}

// Divides by the page's rounded size instead of scale_, so that the page's far edge meets the
// sheet's far edge exactly: a sheet 1000 wide drawn 333 wide maps offset 333 to 1000. Points
// beside the page give coordinates outside the sheet; callers clamp or intersect where that
// matters.
QPointF SheetView::SheetPointAt(const QPointF& viewportPoint) const
{
    const QRect page = PageRect();
    const QSize shown = ShownSize();
    return orientation_.ToStored({(viewportPoint.x() - page.x()) * shown.width() / page.width(),
                                  (viewportPoint.y() - page.y()) * shown.height() / page.height()});
}

QSize SheetView::ShownSize() const
{
    return orientation_.ShownSize();
}

void SheetView::ZoomIn()
{
    // A step that would jump over actual size stops there: 0.9 * 1.25 = 1.125 becomes 1.
    const double next = scale_ < 1 && scale_ * kZoomStep > 1 ? 1 : scale_ * kZoomStep;
    SetScale(next, QRectF(viewport()->rect()).center());
}

void SheetView::ZoomOut()
{
    // The same stop on the way down: 1.1 / 1.25 = 0.88 becomes 1.
    const double next = scale_ > 1 && scale_ / kZoomStep < 1 ? 1 : scale_ / kZoomStep;
    SetScale(next, QRectF(viewport()->rect()).center());
}

void SheetView::FitToWindow()
{
    // Calls ApplyScale directly because SetScale would clear this flag, and later resizes would
    // then no longer refit the page.
    fitting_ = true;
    ApplyScale(FitScale(), QRectF(viewport()->rect()).center());
}

void SheetView::ShowActualSize()
{
    SetScale(1, QRectF(viewport()->rect()).center());
}

void SheetView::SetScale(double scale, const QPointF& anchor)
{
    fitting_ = false;
    // std::clamp needs the lower bound not to exceed the upper one; MaximumScale guarantees that.
    ApplyScale(std::clamp(scale, MinimumScale(), MaximumScale()), anchor);
}

// Near the sheet's border the scroll bars clamp, so the point may end up off centre. Along an axis
// where the page fits the view the range is 0 and nothing moves.
void SheetView::CentreOn(const QPointF& sheetPoint)
{
    const QRect page = PageRect();
    const QPointF shown = orientation_.ToShown(sheetPoint);
    const double x = shown.x() * page.width() / ShownSize().width();
    const double y = shown.y() * page.height() / ShownSize().height();
    horizontalScrollBar()->setValue(qRound(x - viewport()->width() / 2.0));
    verticalScrollBar()->setValue(qRound(y - viewport()->height() / 2.0));
}

void SheetView::ApplyScale(double scale, const QPointF& anchor)
{
    // Must be read before scale_ changes, since SheetPointAt works from the current PageRect. It
    // is kept in upright coordinates, the ones the scroll bars move in.
    const QPointF held = orientation_.ToShown(SheetPointAt(anchor));
    scale_ = scale;
    // The ranges come first: setValue would otherwise clamp the new position to the old page size.
    UpdateScrollBars();
    // Put the held sheet point back under the anchor; the scroll bars clamp.
    const QRect page = PageRect();
    horizontalScrollBar()->setValue(
        qRound(held.x() * page.width() / ShownSize().width() - anchor.x()));
    verticalScrollBar()->setValue(
        qRound(held.y() * page.height() / ShownSize().height() - anchor.y()));
    // Asked for explicitly, because a zoom that leaves both scroll values unchanged does not reach
    // scrollContentsBy.
    viewport()->update();
    emit ScaleChanged(scale_);
    emit PageMoved();
}

// The tighter axis decides: a viewport of 816 x 616 leaves 800 x 600, so a sheet of 2000 x 3000
// gets min(0.4, 0.2) = 0.2. The lower bound of 1 keeps the scale positive in a viewport smaller
// than its margins.
double SheetView::FitScale() const
{
    const double width = std::max(viewport()->width() - 2 * kFitMargin, 1);
    const double height = std::max(viewport()->height() - 2 * kFitMargin, 1);
    return std::min(width / ShownSize().width(), height / ShownSize().height());
}

double SheetView::MaximumScale() const
{
    // The page's size on screen must fit the scroll bars' int, whatever the
    // sheet's claimed size.
    const double longSide = std::max(sheet_.picture.Width(), sheet_.picture.Height());
    // The page limit takes over from kMaximumScale only when the long side exceeds 2^30 / 32 =
    // 33,554,432 pixels. The outer max keeps the result from falling below MinimumScale.
    return std::max(MinimumScale(), std::min(kMaximumScale, kLargestPageSide / longSide));
}

// A fitted scale of 0.2 allows zooming out to 0.1, and one of 4 allows 0.5.
double SheetView::MinimumScale() const
{
    // Half the fitted size, or half the real size for a sheet smaller than the view.
    return std::min(FitScale(), 1.0) / 2;
}

// On each axis a page smaller than the view is centred, and a larger one is shifted by its scroll
// bar. Both sides are at least 1, so the divisions by the page size in SheetPointAt never meet
// zero.
QRect SheetView::PageRect() const
{
    const int width = std::max(1, static_cast<int>(std::lround(ShownSize().width() * scale_)));
    const int height = std::max(1, static_cast<int>(std::lround(ShownSize().height() * scale_)));
    const QSize view = viewport()->size();
    const int left = width < view.width() ? (view.width() - width) / 2 : -horizontalScrollBar()->value();
    const int top = height < view.height() ? (view.height() - height) / 2 : -verticalScrollBar()->value();
    return {left, top, width, height};
}

QRect SheetView::VisibleSheetRect() const
{
    const QRect visible = PageRect().intersected(viewport()->rect());
    if (visible.isEmpty())
        return {};
    // Opposite corners as shown are opposite corners as stored.
    const QRectF stored =
        QRectF(SheetPointAt(visible.topLeft()),
               SheetPointAt(QPointF(visible.x() + visible.width(), visible.y() + visible.height())))
            .normalized();
    // Rounded outwards, so a sheet pixel that is only partly in view still belongs to the result.
    const int left = static_cast<int>(std::floor(stored.left()));
    const int top = static_cast<int>(std::floor(stored.top()));
    const int right = static_cast<int>(std::ceil(stored.right()));
    const int bottom = static_cast<int>(std::ceil(stored.bottom()));
    return QRect(left, top, right - left, bottom - top)
        .intersected(QRect(0, 0, sheet_.picture.Width(), sheet_.picture.Height()));
}

// At scale 0.3 with one device pixel per viewport pixel, 1 / 0.3 = 3.33 gives factor 3; with a
// ratio of 2 it is 1.67, so 1. The small addend keeps a quotient such as 2.9999999999 from
// dropping to 2.
int SheetView::WantedFactor() const
{
    // The largest reduction that still gives a device pixel at least one shown pixel.
    const double devicePixelsPerSheetPixel = scale_ * devicePixelRatioF();
    return std::max(1, static_cast<int>(std::floor(1 / devicePixelsPerSheetPixel + 1e-9)));
}

const SheetView::Tile* SheetView::UsableTile() const
{
    // Zoomed out as far as the overview's resolution, the overview is as good.
    if (tile_.factor == 0 || WantedFactor() >= sheet_.overviewFactor)
        return nullptr;
    // The factor is not compared here: a tile of another factor that covers the view is still
    // drawn while paintEvent arranges for the right one.
    return tile_.region.contains(VisibleSheetRect()) ? &tile_ : nullptr;
}

void SheetView::UpdateScrollBars()
{
    const QRect page = PageRect();
    const QSize view = viewport()->size();
    // The range is just the part of the page that does not fit, so a page smaller than the view
    // has no scroll travel.
    horizontalScrollBar()->setRange(0, std::max(0, page.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, page.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

// Runs when the timer fires, and takes the zoom and position afresh because they may have changed
// since it was started. It returns early when tiles have failed, the overview suffices, or the
// present or coming tile already fits.
void SheetView::DecodeTile()
{
    const int factor = WantedFactor();
    const QRect visible = VisibleSheetRect();
    if (tilesFailed_ || factor >= sheet_.overviewFactor || visible.isEmpty())
        return;
    if (tile_.factor == factor && tile_.region.contains(visible))
        return;
    if (tileLoad_.Busy() && coming_.factor == factor && coming_.region.contains(visible))
        return; // the tile under way will do
    // A quarter of the visible part on every side, so that small pans need no
    // new tile; the corner on the block grid of the factor.
    const int marginX = visible.width() / 4;
    const int marginY = visible.height() / 4;
    // With visible.left() 1000, a margin of 100 and factor 8, this is 900 / 8 * 8 = 896. Starting
    // on a multiple of the factor makes tiles of one factor cut the sheet into the same blocks, so
    // marks do not shift when one tile replaces another.
    const int left = std::max(0, visible.left() - marginX) / factor * factor;
    const int top = std::max(0, visible.top() - marginY) / factor * factor;
    const QRect region = QRect(QPoint(left, top), visible.bottomRight() + QPoint(marginX, marginY))
                             .intersected(QRect(0, 0, sheet_.picture.Width(), sheet_.picture.Height()));
    tile_ = Tile{}; // the old tile's memory goes before the new one is built
    // Remembers what was asked for, so that the check above can recognise a running load that
    // already covers the view.
    coming_ = Tile{region, factor, QImage()};
    // The work has its own copy of the picture (which shares the open file)
    // and reads nothing of the view.
    tileLoad_.Start([this, picture = sheet_.picture, marks = sheet_.marks, region,
                     factor](std::stop_token stop) -> BackgroundLoad::Done {
        try {
            // Held through a shared pointer so that the returned function can move the tile out,
            // although its own captures are const.
            auto tile = std::make_shared<Tile>(
                Tile{region, factor, BuildMarkImage(picture, region, factor, stop, marks)});
            return [this, tile] { ShowTile(std::move(*tile)); };
        } catch (const LoadStopped&) {
            // A stopped load is no failure: caught below, it would show an error box and switch
            // tiles off.
            throw;
        } catch (...) {
            // The file changed or went away since it was counted, or the like.
            const QString message =
                QString::fromStdString(ExceptionText(std::current_exception()));
            return [this, message] { TileFailed(message); };
        }
    });
    // tile_ was emptied above, so the view has to be redrawn from the overview until the new tile
    // arrives.
    viewport()->update();
}

// Expects the same picture as before, since orientation_, the scale and the scroll ranges are
// kept. The region stays too, and so does tilesFailed_: after a failure the view remains on the
// overview under the new rule as well.
void SheetView::TakeMarks(ViewedSheet sheet)
{
    tileLoad_.Stop();
    tileTimer_.stop();
    tile_ = Tile{};
    coming_ = Tile{};
    sheet_ = std::move(sheet);
    // Drops the cached rendering, so the next paint has to render again from the new overview.
    screen_ = Screen{};
    viewport()->update(); // a tile under the new rule follows, as the zoom wants it
    emit MarksChanged();
}

// The view may have moved while the tile was decoded; that is not checked here, as the next paint
// asks UsableTile whether it still covers the view.
void SheetView::ShowTile(Tile tile)
{
    coming_ = Tile{};
    tile_ = std::move(tile);
    viewport()->update();
}

void SheetView::TileFailed(const QString& message)
{
    // The overview stays; no further tile is tried, so the box shows once.
    tile_ = Tile{};
    coming_ = Tile{};
    // Set before the message is shown, so that a paint in the meantime does not start the timer
    // again.
    tilesFailed_ = true;
    ShowDefaultError(message);
}

// Works in layers: background, page edge, the marks from a cached rendering, then the region on
// top. It also drives tile loading, since each zoom, pan or resize ends in a paint.
void SheetView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), kBackground);
    const QRect page = PageRect();
    const QRect visible = page.intersected(viewport()->rect());
    if (visible.isEmpty())
        return;
    painter.setPen(kPageEdge);
    // The outline lies just outside the page: for a page covering columns 10 to 109 the lines fall
    // on 9 and 110.
    painter.drawRect(page.adjusted(-1, -1, 0, 0));

    const Tile* tile = UsableTile();
    // A tile is wanted if none is usable or the usable one has another factor. Starting a running
    // timer restarts it, so decoding waits until 40 ms have passed without such a paint.
    if (!tilesFailed_ && WantedFactor() < sheet_.overviewFactor
        && (!tile || tile->factor != WantedFactor()))
        tileTimer_.start();
    if (WantedFactor() >= sheet_.overviewFactor && tileLoad_.Busy())
        tileLoad_.Stop(); // zoomed out again: the overview is as good

    const QImage& source = tile ? tile->image : sheet_.overview;
    // Renders again only if the visible part, the page's place or size, or the source image
    // changed. The region is not part of this test, so dragging its edges repaints over the cached
    // image without scaling the marks anew.
    if (screen_.visible != visible || screen_.page != page || screen_.sourceKey != source.cacheKey()) {
        // The visible part of the page in the source image's pixels.
        const int factor = tile ? tile->factor : sheet_.overviewFactor;
        const QPoint origin = tile ? tile->region.topLeft() : QPoint(0, 0);
        const QRectF stored =
            QRectF(SheetPointAt(visible.topLeft()),
                   SheetPointAt(QPointF(visible.x() + visible.width(), visible.y() + visible.height())))
                .normalized();
        // Stored sheet coordinates become source pixels: in a tile that starts at 896 with factor
        // 8, sheet column 1000 is source column (1000 - 896) / 8 = 13.
        const QRectF sourceRect(QPointF((stored.left() - origin.x()) / factor, (stored.top() - origin.y()) / factor),
                                QPointF((stored.right() - origin.x()) / factor, (stored.bottom() - origin.y()) / factor));
        const qreal ratio = devicePixelRatioF();
        // Rendered as stored, then turned upright.
        QSize rendered = (QSizeF(visible.size()) * ratio).toSize();
        // A visible part of 800 x 600 on a sheet lying on its side is rendered as 600 x 800, which
        // the turn makes 800 x 600 again.
        if (orientation_.OnItsSide())
            rendered.transpose();
        screen_.image = orientation_.Turned(RenderMarks(source, sourceRect, rendered));
        // Tells the painter that the image holds device pixels; on a display with ratio 2 it would
        // otherwise be drawn at twice its size.
        screen_.image.setDevicePixelRatio(ratio);
        screen_.visible = visible;
        screen_.page = page;
        screen_.sourceKey = source.cacheKey();
    }
    painter.drawImage(visible.topLeft(), screen_.image);

    // A region short of the whole sheet: the rest greyed, its edge drawn.
    if (!region_.isNull() && region_ != QRect(0, 0, sheet_.picture.Width(), sheet_.picture.Height())) {
        const QRect inside = RegionInViewport().toRect();
        for (const QRect& part : QRegion(page).subtracted(QRegion(inside)))
            painter.fillRect(part, kOutsideRegion);
        painter.setPen(QPen(kRegionEdge, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom lines at left + width and top + height, so
        // the rectangle shrinks by one to keep them inside the region.
        painter.drawRect(inside.adjusted(0, 0, -1, -1));
    }
}

// Takes the region as given and emits no RegionChanged; that signal is kept for drags by the user.
void SheetView::SetRegion(const QRect& region)
{
    region_ = region;
    // Without tracking, Qt sends moves only while a button is down, and the cursor could not
    // change when hovering over an edge.
    viewport()->setMouseTracking(!region.isNull());
    viewport()->update();
}

QRectF SheetView::RegionInViewport() const
{
    const QRect page = PageRect();
    const QSize shown = ShownSize();
    const auto toViewport = [&](const QPointF& stored) {
        const QPointF at = orientation_.ToShown(stored);
        return QPointF(page.x() + at.x() * page.width() / shown.width(),
                       page.y() + at.y() * page.height() / shown.height());
    };
    // Uses left + width rather than QRect::right(), which names the last pixel inside and would
    // put the edge one sheet pixel short. Turning can swap the corners, hence normalized().
    return QRectF(toViewport(QPointF(region_.left(), region_.top())),
                  toViewport(QPointF(region_.left() + region_.width(), region_.top() + region_.height())))
        .normalized();
}

// Returns Edge bits, two of them at a corner: kLeft | kTop is 3. With the left edge at 100, x from
// 95 to 105 grabs it, provided y lies within the region's height plus the same reach. If a narrow
// region has both opposite edges in reach, left wins over right and top over bottom.
int SheetView::EdgesAt(const QPointF& point) const
{
    if (region_.isNull())
        return 0;
    const QRectF inside = RegionInViewport();
    const bool across = point.y() > inside.top() - kEdgeReach && point.y() < inside.bottom() + kEdgeReach;
    const bool down = point.x() > inside.left() - kEdgeReach && point.x() < inside.right() + kEdgeReach;
    int edges = 0;
    if (across && std::abs(point.x() - inside.left()) <= kEdgeReach)
        edges |= kLeft;
    else if (across && std::abs(point.x() - inside.right()) <= kEdgeReach)
        edges |= kRight;
    if (down && std::abs(point.y() - inside.top()) <= kEdgeReach)
        edges |= kTop;
    else if (down && std::abs(point.y() - inside.bottom()) <= kEdgeReach)
        edges |= kBottom;
    return edges;
}

void SheetView::DragEdges(const QPointF& point)
{
    // Moved as the viewport shows them, then taken back to whole stored
    // pixels: a turned sheet's edges follow the mouse all the same.
    const QRect page = PageRect();
    QRectF inside = RegionInViewport();
    // The page bounds the mouse position, so an edge cannot be pulled off the sheet.
    const double x = std::clamp<double>(point.x(), page.left(), page.left() + page.width());
    const double y = std::clamp<double>(point.y(), page.top(), page.top() + page.height());
    // Each dragged edge stops at the opposite one, so the rectangle cannot turn inside out and
    // swap the edges held in edges_.
    if (edges_ & kLeft)
        inside.setLeft(std::min(x, inside.right()));
    if (edges_ & kRight)
        inside.setRight(std::max(x, inside.left()));
    if (edges_ & kTop)
        inside.setTop(std::min(y, inside.bottom()));
    if (edges_ & kBottom)
        inside.setBottom(std::max(y, inside.top()));
    const QRectF stored = QRectF(SheetPointAt(inside.topLeft()), SheetPointAt(inside.bottomRight())).normalized();
    const int width = sheet_.picture.Width(), height = sheet_.picture.Height();
    // Keeps at least one pixel each way: if left and right both round to 50, the region runs from
    // 50 to 51. Limiting left to width - 1 leaves room for that pixel at the sheet's far border.
    const int left = std::clamp(int(std::lround(stored.left())), 0, width - 1);
    const int top = std::clamp(int(std::lround(stored.top())), 0, height - 1);
    const int right = std::clamp(int(std::lround(stored.right())), left + 1, width);
    const int bottom = std::clamp(int(std::lround(stored.bottom())), top + 1, height);
    const QRect region(left, top, right - left, bottom - top);
    // When zoomed in, many mouse moves fall within one sheet pixel; these cause neither a repaint
    // nor a signal.
    if (region == region_)
        return;
    region_ = region;
    viewport()->update();
    emit RegionChanged(region_);
}

void SheetView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The scale is set before the scroll bars are updated, because their ranges follow from the
    // page size it gives. Without fitting, the scale stays as it is.
    if (fitting_)
        scale_ = FitScale();
    UpdateScrollBars();
    if (fitting_)
        emit ScaleChanged(scale_);
    emit PageMoved();
}

void SheetView::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y();
    // No vertical movement means no zoom; the base class handles the event, for instance as
    // sideways scrolling.
    if (steps == 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Qt reports 120 for one notch of an ordinary wheel, so a notch zooms by 1.25 and a half step
    // of 60 by the square root of that, about 1.118. The sheet point under the mouse stays in
    // place.
    SetScale(scale_ * std::pow(kZoomStep, steps / 120.0), event->position());
    event->accept();
}

void SheetView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // The edges are picked once, at the press, and stay held until release even if the mouse
    // leaves their reach. They take precedence over panning.
    edges_ = EdgesAt(event->position());
    if (edges_ != 0)
        return; // the region's edges follow the mouse
    dragging_ = true;
    dragFrom_ = event->position().toPoint();
    viewport()->setCursor(Qt::ClosedHandCursor);
}

// Three states in order: an edge drag, plain hovering that only picks the cursor, and a pan.
void SheetView::mouseMoveEvent(QMouseEvent* event)
{
    if (edges_ != 0) {
        DragEdges(event->position());
        return;
    }
    if (!dragging_) {
        // Over an edge of the region, the cursor says it can be moved.
        const int edges = EdgesAt(event->position());
        const bool corner = (edges & (kLeft | kRight)) && (edges & (kTop | kBottom));
        // Top left and bottom right share one diagonal cursor, the other two corners its mirror
        // image.
        const bool main = (edges == (kLeft | kTop)) || (edges == (kRight | kBottom));
        viewport()->setCursor(corner   ? (main ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor)
                              : edges & (kLeft | kRight) ? Qt::SizeHorCursor
                              : edges != 0              ? Qt::SizeVerCursor
                                                        : Qt::OpenHandCursor);
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    const QPoint now = event->position().toPoint();
    const QPoint moved = now - dragFrom_;
    // Moved on with each event, so the next difference covers only the movement since this one.
    dragFrom_ = now;
    // Subtracted because the page follows the hand: dragging right by 10 lowers the scroll value
    // by 10 and shifts the page right.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
}

void SheetView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && edges_ != 0) {
        // Applies the final position first, as DragEdges reads edges_, which is cleared next.
        DragEdges(event->position());
        edges_ = 0;
        return;
    }
    if (event->button() != Qt::LeftButton || !dragging_) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    viewport()->setCursor(Qt::OpenHandCursor);
}

// The scroll distances are not needed, since painting works out the page's place from the scroll
// bars' values. Pans and scroll bar use both arrive here, which is how they trigger a repaint and,
// through it, a new tile.
void SheetView::scrollContentsBy(int, int)
{
    viewport()->update();
    emit PageMoved();
}

} // namespace tavo::viewer
