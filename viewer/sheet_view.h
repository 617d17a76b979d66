#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include "viewer/background_load.h"
#include "viewer/shown_orientation.h"
#include "viewer/viewed_sheet.h"

namespace tavo::viewer {

// The sheet with its marks, fitted to the view or zoomed, panned by dragging
// or with the scroll bars. Up to the overview's resolution it draws from the
// overview; beyond it, from a tile decoded at the resolution the zoom needs for
// the visible part and a margin around it (only the last tile is kept). Tiles
// are decoded off the window's thread, the overview standing in meanwhile; a
// tile that the zoom or the scroll bars have left behind is stopped. A JPEG
// is shown upright as its EXIF orientation says; the sheet points the view
// tells and takes are those of its stored rows all the same.
class SheetView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit SheetView(ViewedSheet sheet, QWidget* parent = nullptr);

    const ViewedSheet& Sheet() const { return sheet_; }
    double Scale() const { return scale_; } // screen pixels per sheet pixel
    bool IsFitting() const { return fitting_; }
    // Sheet pixels per pixel of the image the view draws from right now: the
    // overview's factor, or a tile's.
    int ShownFactor() const;
    // A tile is due: the view waits for the zoom to settle, then decodes it.
    bool TilePending() const { return tileTimer_.isActive() || tileLoad_.Busy(); }
    // The sheet point under a point of the viewport.
    QPointF SheetPointAt(const QPointF& viewportPoint) const;
    // The whole page in viewport coordinates.
    QRect PageRect() const;
    // The same sheet's marks under another rule (ViewLoadedSheet of its
    // picture): the overview, profiles and figures are taken, the tile is
    // dropped and decoded again under the new rule; the zoom stays.
    void TakeMarks(ViewedSheet sheet);

    // The region a run measures, in stored sheet pixels: what lies outside it
    // is greyed and its edge drawn; its edges (and corners) can be dragged,
    // a drag elsewhere pans. Null (the default): no region drawn.
    void SetRegion(const QRect& region);
    QRect Region() const { return region_; }
    // The region as the viewport shows it.
    QRectF RegionInViewport() const;

public slots:
    void ZoomIn();
    void ZoomOut();
    void FitToWindow();
    void ShowActualSize();
    // Zooms keeping the sheet point under anchor (viewport coordinates) in place.
    void SetScale(double scale, const QPointF& anchor);
    void CentreOn(const QPointF& sheetPoint);

signals:
    void ScaleChanged(double scale);
    // The page moved in the viewport: zoomed, panned or the view resized.
    void PageMoved();
    // The marks were taken under another rule (TakeMarks).
    void MarksChanged();
    // The user dragged the region's edges to this region (stored sheet pixels).
    void RegionChanged(const QRect& region);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Tile {
        QRect region;   // sheet pixels
        int factor = 0; // 0: none
        QImage image;
    };

    double FitScale() const;
    double MinimumScale() const;
    double MaximumScale() const;
    QSize ShownSize() const;         // the sheet's size as shown (upright)
    QRect VisibleSheetRect() const;  // sheet pixels under the viewport
    int WantedFactor() const;        // the tile factor the zoom asks for
    const Tile* UsableTile() const;  // the tile if it covers the view and beats the overview
    void UpdateScrollBars();
    void ApplyScale(double scale, const QPointF& anchor);
    void DecodeTile();
    void ShowTile(Tile tile);
    void TileFailed(const QString& message);

    // The last picture drawn, with what it was drawn from and where.
    struct Screen {
        QRect visible;   // viewport coordinates
        QRect page;      // viewport coordinates
        qint64 sourceKey = 0;
        QImage image;
    };

    ViewedSheet sheet_;
    ShownOrientation orientation_;
    double scale_ = 1;
    bool fitting_ = true;
    Tile tile_;
    Tile coming_; // the tile being decoded, its image not yet there
    QTimer tileTimer_;
    bool tilesFailed_ = false;
    Screen screen_;
    bool dragging_ = false;
    QRect region_;
    // The region's edges being dragged, as the viewport shows them.
    enum Edge { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };
    int edges_ = 0;
    int EdgesAt(const QPointF& viewportPoint) const;
    void DragEdges(const QPointF& viewportPoint);
    QPoint dragFrom_;
    BackgroundLoad tileLoad_; // last: stopped and waited for first
};

} // namespace tavo::viewer
