/*
 * Draws a bar chart of ink along one side of a SheetView, kept level with the page as the view
 * shows it. SetProfile turns the counts into running sums and a peak. paintEvent asks the view
 * where its page lies, maps each strip pixel back to a stretch of sheet lines, and draws the bar
 * that Share gives for it. The view is held as a plain pointer and read at each paint, so it must
 * still exist then.
 */
#include "viewer/ink_profile_strip.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "viewer/sheet_marks.h"
#include "viewer/sheet_view.h"

namespace tavo::viewer {

namespace {

const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kEdge(0x40, 0x40, 0x40);

} // namespace

InkProfileStrip::InkProfileStrip(const SheetView* view, const InkProfile& profile,
                                 Qt::Orientation along, QWidget* parent)
    : QWidget(parent), view_(view), along_(along)
{
    const ViewedSheet& sheet = view->Sheet();
    lines_ = along == Qt::Vertical ? sheet.picture.Height() : sheet.picture.Width();
    SetProfile(profile);
    setToolTip(along == Qt::Vertical ? QStringLiteral("Pixel contati per riga")
                                     : QStringLiteral("Pixel contati per colonna"));
    connect(view, &SheetView::PageMoved, this, qOverload<>(&QWidget::update));
}

void InkProfileStrip::SetProfile(const InkProfile& profile)
{
    step_ = std::max(profile.step, 1);
    // One slot more than the counts, so that sums_[b] - sums_[a] is the ink of entries a to b - 1:
    // counts 3, 0, 5 give 0, 3, 3, 8. Share then costs the same however many lines a pixel covers.
    sums_.assign(profile.counts.size() + 1, 0);
    std::int32_t most = 0;
    for (std::size_t i = 0; i < profile.counts.size(); ++i) {
        sums_[i + 1] = sums_[i] + profile.counts[i];
        most = std::max(most, profile.counts[i]);
    }
    // Per line, to match the mean per line in Share: a largest count of 20 at step 4 gives 5.
    peak_ = static_cast<double>(most) / step_;
    update();
}

QSize InkProfileStrip::sizeHint() const
{
    const int depth = fontMetrics().height() * 2;
    return along_ == Qt::Vertical ? QSize(depth, 0) : QSize(0, depth);
}

QSize InkProfileStrip::minimumSizeHint() const
{
    return sizeHint();
}

double InkProfileStrip::Share(double from, double to) const
{
    from = std::clamp(from, 0.0, static_cast<double>(lines_));
    to = std::clamp(to, 0.0, static_cast<double>(lines_));
    // A profile with no ink has peak 0 and must not reach the division below.
    if (peak_ <= 0 || to <= from)
        return 0;
    // The entries the lines touch, and their mean per line.
    const auto first = static_cast<std::size_t>(std::floor(from / step_));
    const auto last = std::min(static_cast<std::size_t>(std::ceil(to / step_)), sums_.size() - 1);
    if (last <= first)
        return 0;
    const std::int64_t ink = sums_[last] - sums_[first];
    const double lines = std::min<double>(static_cast<double>(last) * step_, lines_)
        - static_cast<double>(first) * step_;
    // A cut last entry is averaged over its real lines, while the peak divides by the full step,
    // so the ratio can pass 1 and is held there.
    return std::min(1.0, static_cast<double>(ink) / lines / peak_);
}

void InkProfileStrip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool vertical = along_ == Qt::Vertical;
    // The page as the view shows it, in this strip's coordinates.
    const QRect page = view_->PageRect().translated(
        mapFromGlobal(view_->viewport()->mapToGlobal(QPoint(0, 0))));
    const int pageFrom = vertical ? page.top() : page.left();
    const int pageLength = vertical ? page.height() : page.width();
    const int depth = vertical ? width() : height();
    const int length = vertical ? height() : width();
    // Only the part beside the view's viewport is drawn: the rest of the page
    // is out of sight there too.
    const QRect viewport = QRect(mapFromGlobal(view_->viewport()->mapToGlobal(QPoint(0, 0))),
                                 view_->viewport()->size());
    const int from = std::max({0, pageFrom, vertical ? viewport.top() : viewport.left()});
    const int to = std::min({length, pageFrom + pageLength,
                             vertical ? viewport.top() + viewport.height() : viewport.left() + viewport.width()});
    if (to <= from || pageLength <= 0 || lines_ <= 0)
        return;
    const QRect band = vertical ? QRect(0, from, depth, to - from) : QRect(from, 0, to - from, depth);
    painter.fillRect(band, kPaper);
    painter.setPen(kEdge);
    // A one pixel pen draws the right and bottom edges just outside the rectangle given, hence one
    // less each way.
    painter.drawRect(band.adjusted(0, 0, -1, -1));

    const QColor ink = QColor::fromRgb(kCountedColour);
    const double linesPerPixel = static_cast<double>(lines_) / pageLength;
    const int room = std::max(depth - 4, 1); // inside the edge, a pixel clear of it
    for (int at = from; at < to; ++at) {
        const double share = Share((at - pageFrom) * linesPerPixel, (at + 1 - pageFrom) * linesPerPixel);
        if (share <= 0)
            continue;
        const int bar = std::max(1, static_cast<int>(std::lround(share * room)));
        // Rows grow from the page's side; columns hang from beneath the page.
        if (vertical)
            painter.fillRect(2, at, bar, 1, ink);
        else
            painter.fillRect(at, 2, 1, bar, ink);
    }
}

} // namespace tavo::viewer
