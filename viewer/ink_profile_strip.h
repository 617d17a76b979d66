#pragma once

#include <QWidget>

#include <cstdint>
#include <vector>

#include "viewer/ink_profiles.h"

namespace tavo::viewer {

class SheetView;

// A thin strip along one side of the sheet view that shows where the ink
// lies: beside the view, the counted pixels of each pixel row (Qt::Vertical);
// beneath it, of each pixel column (Qt::Horizontal). It follows the page as
// the view zooms and pans: each of its lines stands for the sheet's lines
// under it, its bar as long as their mean count against the profile's
// largest, and never shorter than a pixel where there is any ink at all.
class InkProfileStrip : public QWidget {
    Q_OBJECT

public:
    InkProfileStrip(const SheetView* view, const InkProfile& profile, Qt::Orientation along,
                    QWidget* parent = nullptr);

    // The counted pixels under another rule, along the same side.
    void SetProfile(const InkProfile& profile);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The bar's length (0 to 1 of the strip's depth) for the sheet's lines
    // from `from` up to `to` (sheet pixels, to > from).
    double Share(double from, double to) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const SheetView* view_;
    const Qt::Orientation along_;
    std::int32_t step_ = 1;       // sheet lines per entry
    std::int32_t lines_ = 0;      // the sheet's lines along this side
    std::vector<std::int64_t> sums_; // counts of entries 0 .. i - 1
    double peak_ = 0;             // the largest count of an entry, per line
};

} // namespace tavo::viewer
