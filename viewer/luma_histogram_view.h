#pragma once

#include <QWidget>

#include "measure/pixels/luma_histogram.h"

namespace tavo::viewer {

// A sheet's luma histogram, black (0) on the left to white (255) on the
// right, with the ink threshold marked: the bars of the counted lumas drawn
// in the counted colour, those of the dark band above it in the dark colour
// (sheet_marks.h), the rest grey. Bar heights follow the square root of the
// counts, so that the ink shows beside the paper's tall peak. Clicking or
// dragging on it moves the threshold to the luma under the pointer.
class LumaHistogramView : public QWidget {
    Q_OBJECT

public:
    LumaHistogramView(const pixels::LumaHistogram& histogram, int threshold,
                      QWidget* parent = nullptr);

    int Threshold() const { return threshold_; }
    // The luma under x (widget coordinates), held to 0-255.
    int LumaAt(int x) const;
    // The widget x at the middle of a luma's bar.
    int XOf(int luma) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // Moves the mark; ThresholdChanged follows when it moved.
    void SetThreshold(int threshold);

signals:
    void ThresholdChanged(int threshold);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRect Plot() const; // where the bars stand

    pixels::LumaHistogram histogram_;
    int threshold_ = 0;
};

} // namespace tavo::viewer
