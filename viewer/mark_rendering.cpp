/*
 * Scales part of a mark image by picking source colours rather than blending them, so the output
 * holds only colours that ClassOfShownColour can still tell apart. Spans works out, for each axis
 * on its own, which source pixels a target pixel covers. RenderMarks computes both lists once,
 * then searches the rectangle where a row span and a column span cross.
 */
#include "viewer/mark_rendering.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "viewer/sheet_marks.h"

namespace tavo::viewer {

namespace {

// The source pixels [first, end) that one target pixel stands for, along one axis.
struct Span {
    int first = 0;
    int end = 0;
};

// With length 10 and 4 target pixels the step is 2.5 and the spans are [0,2), [2,5), [5,7),
// [7,10): uneven, but without gaps or overlaps, because one span's end and the next one's start
// round the same boundary.
std::vector<Span> Spans(double origin, double length, int targetPixels, int sourcePixels)
{
    std::vector<Span> spans(static_cast<std::size_t>(std::max(targetPixels, 0)));
    const double step = length / targetPixels;
    for (int i = 0; i < targetPixels; ++i) {
        const double from = origin + i * step;
        const double to = from + step;
        // The pixels whose centre c + 0.5 lies in [from, to).
        int first = static_cast<int>(std::ceil(from - 0.5));
        int end = static_cast<int>(std::ceil(to - 0.5));
        if (end <= first) { // smaller than a source pixel: the one under the centre
            first = static_cast<int>(std::floor(from + step / 2));
            end = first + 1;
        }
        // Needs sourcePixels of at least 1, which the null check in RenderMarks ensures. A
        // rectangle reaching past the source repeats its border pixel, and no span is left empty.
        first = std::clamp(first, 0, sourcePixels - 1);
        end = std::clamp(end, first + 1, sourcePixels);
        spans[static_cast<std::size_t>(i)] = {first, end};
    }
    return spans;
}

} // namespace

QImage RenderMarks(const QImage& source, const QRectF& sourceRect, const QSize& target)
{
    if (source.isNull() || target.isEmpty() || sourceRect.isEmpty())
        return {};
    const QImage rgb = source.format() == QImage::Format_RGB32
        ? source
        : source.convertToFormat(QImage::Format_RGB32);
    const std::vector<Span> columns =
        Spans(sourceRect.x(), sourceRect.width(), target.width(), rgb.width());
    const std::vector<Span> rows =
        Spans(sourceRect.y(), sourceRect.height(), target.height(), rgb.height());

    QImage image(target, QImage::Format_RGB32);
    for (int ty = 0; ty < target.height(); ++ty) {
        const Span& rowSpan = rows[static_cast<std::size_t>(ty)];
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(ty));
        for (int tx = 0; tx < target.width(); ++tx) {
            const Span& columnSpan = columns[static_cast<std::size_t>(tx)];
            // The span [2,5) gives (2 + 5 - 1) / 2 = 3, its middle pixel.
            const int middleRow = (rowSpan.first + rowSpan.end - 1) / 2;
            const int middleColumn = (columnSpan.first + columnSpan.end - 1) / 2;
            QRgb shown = reinterpret_cast<const QRgb*>(rgb.constScanLine(middleRow))[middleColumn];
            MarkClass strongest = ClassOfShownColour(shown);
            // Nothing outranks Counted, so the search ends there; the break below leaves only the
            // row, and this condition ends the rows.
            for (int y = rowSpan.first; y < rowSpan.end && strongest != MarkClass::Counted; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
                for (int x = columnSpan.first; x < columnSpan.end; ++x) {
                    const MarkClass mark = ClassOfShownColour(line[x]);
                    // Strictly stronger, so paper keeps the middle pixel's tone.
                    if (mark > strongest) {
                        strongest = mark;
                        shown = line[x];
                        if (mark == MarkClass::Counted)
                            break;
                    }
                }
            }
            out[tx] = shown | 0xFF000000u;
        }
    }
    return image;
}

} // namespace tavo::viewer
