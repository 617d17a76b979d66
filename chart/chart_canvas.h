#pragma once

#include <QPoint>
#include <QWidget>

#include <memory>
#include <optional>

#include "chart/chart_geometry.h"
#include "chart/chart_painter.h"
#include "chart/chart_run.h"

namespace tavo::chart {

// The chart in a window: the pointer on a bar shows its sheet's texts, a
// click on it asks for that sheet, the wheel zooms about the pointer and a
// drag pans (the sheets' view; the distribution shows all).
class ChartCanvas : public QWidget {
    Q_OBJECT

public:
    explicit ChartCanvas(std::shared_ptr<const ChartRun> run, QWidget* parent = nullptr);

    const ChartRun& Run() const { return *run_; }
    const ChartView& View() const { return view_; }
    const ChartGeometry& Geometry() const { return geometry_; }

    void SetMode(ChartMode mode);
    void SetSorted(bool sorted);
    // Every sheet in sight again.
    void ShowAll();
    // Zooms by factor (above 1: fewer sheets in sight) about the slot at x.
    void ZoomAbout(double factor, double x);

    // The texts of what the pointer rests on (a sheet's or a distribution
    // bar's), "\n" between lines; empty when on nothing.
    QString HoverText() const;
    std::optional<std::int32_t> HoveredSheet() const { return highlight_.sheet; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A click on a sheet's bar: its index in the run's sheets (list order).
    void SheetActivated(int index);
    void ViewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Shows the chart as view says, laid out anew.
    void Show(const ChartView& view);
    void ShowFrom(double first);
    void LayOut();
    void Hover(QPointF point, QPoint globalPoint);
    void ShowHoverTip(QPoint globalPoint);

    std::shared_ptr<const ChartRun> run_;
    ChartView view_;
    ChartGeometry geometry_;
    ChartHighlight highlight_;
    std::optional<QPointF> pressedAt_; // a press not yet let go
    double firstAtPress_ = 0;
    bool dragged_ = false;
};

} // namespace tavo::chart
