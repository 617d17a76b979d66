// The handwritten page: a page is drawn as one byte per pixel, the ink level,
// 0 pure black and 255 paper. Lines of cursive-like writing are stamped with a
// round pen whose core is pure black and whose rim fades through dark greys;
// some pixels inside the strokes are near-black (1) as a scanner leaves them,
// and there is dust, some of it black, most of it near-black or grey.
#include "testing/handwritten_page.h"

#include <algorithm>
#include <cmath>

namespace tavo::testing {

namespace {

std::uint8_t* Row(InkPage& page, int y)
{
    return page.ink.data() + std::size_t(y) * std::size_t(page.width);
}

// Deterministic on every platform: the standard distributions are not.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return double(Next() >> 11) * 0x1.0p-53; } // [0, 1)
    double Uniform(double low, double high) { return low + (high - low) * Uniform(); }
    int Int(int low, int high) { return low + int(Next() % std::uint64_t(high - low + 1)); }
    bool Chance(double p) { return Uniform() < p; }

private:
    std::uint64_t state_;
};

// A round pen: a pure-black core and a rim of dark greys, kept as a list of
// offsets so that stamping is a short loop of min() operations.
struct Pen {
    struct Dot {
        int dx, dy;
        std::uint8_t level;
    };
    int reach = 0;
    std::vector<Dot> dots;
};

Pen MakePen(double radius, double rim)
{
    Pen pen;
    pen.reach = int(std::ceil(radius + rim));
    for (int dy = -pen.reach; dy <= pen.reach; ++dy) {
        for (int dx = -pen.reach; dx <= pen.reach; ++dx) {
            const double d = std::sqrt(double(dx * dx + dy * dy));
            if (d <= radius) {
                pen.dots.push_back({dx, dy, 0});
            } else if (d <= radius + rim) {
                // 1 right at the core's edge, fading out to about 160.
                const double t = (d - radius) / rim;
                pen.dots.push_back({dx, dy, std::uint8_t(1 + std::lround(159 * t))});
            }
        }
    }
    return pen;
}

class Scribe {
public:
    Scribe(InkPage& page, int dpi, std::uint64_t seed)
        : page_(page), scale_(dpi / 600.0), random_(seed)
    {
        // Pens from a fine to a broad ballpoint, about 0.2 to 0.4 mm wide.
        for (int i = 0; i < 8; ++i) {
            pens_.push_back(MakePen((2.2 + 0.3 * i) * scale_, 2.0 * scale_));
        }
    }

    void WritePage()
    {
        const double left = 700 * scale_, right = page_.width - 450 * scale_;
        const double top = 650 * scale_, bottom = page_.height - 600 * scale_;
        const double pitch = 236 * scale_; // 1 cm between lines
        const double xHeight = 70 * scale_;

        for (double baseline = top + pitch; baseline < bottom; baseline += pitch) {
            if (random_.Chance(0.04)) {
                continue; // a blank line between paragraphs
            }
            const double indent = random_.Chance(0.15) ? 250 * scale_ : 0;
            const double shortBy = random_.Uniform(0, random_.Chance(0.2) ? 2000 : 300);
            const double end = right - shortBy * scale_;
            const double slope = random_.Uniform(-0.012, 0.012);
            double x = left + indent + random_.Uniform(0, 40) * scale_;
            while (x < end) {
                const double y = baseline + (x - left) * slope + random_.Uniform(-8, 8) * scale_;
                const double wordEnd = WriteWord(x, y, xHeight * random_.Uniform(0.9, 1.1), end);
                x = wordEnd + random_.Uniform(45, 110) * scale_;
            }
        }
        ScatterDust();
    }

private:
    // A word is one continuous cursive stroke through control points that swing
    // between the baseline and the x-height, now and then up to an ascender or
    // down to a descender, with small loops; then dots and crossbars.
    double WriteWord(double x, double baseline, double xHeight, double limit)
    {
        const int letters = random_.Int(1, 9);
        const Pen& pen = pens_[std::size_t(random_.Int(2, 5))];
        const double slant = random_.Uniform(0.15, 0.3);
        std::vector<double> px, py;
        double cx = x;
        px.push_back(cx);
        py.push_back(baseline - xHeight * 0.2);
        for (int i = 0; i < letters && cx < limit; ++i) {
            const double width = random_.Uniform(42, 68) * scale_;
            int strokes = random_.Int(2, 4);
            for (int s = 0; s < strokes; ++s) {
                const bool up = (s % 2) == 0;
                double h;
                if (up) {
                    h = random_.Chance(0.18) ? xHeight * random_.Uniform(2.0, 2.5)
                                             : xHeight * random_.Uniform(0.85, 1.1);
                } else {
                    h = random_.Chance(0.1) ? -xHeight * random_.Uniform(0.9, 1.3)
                                            : random_.Uniform(-4, 4) * scale_;
                }
                cx += width / strokes * random_.Uniform(0.6, 1.5);
                // A small loop backwards now and then.
                const double back = random_.Chance(0.2) ? -random_.Uniform(10, 22) * scale_ : 0;
                px.push_back(cx + back + slant * h);
                py.push_back(baseline - h);
            }
        }
        px.push_back(cx + 15 * scale_);
        py.push_back(baseline - xHeight * 0.3);
        DrawCurve(px, py, pen);

        // Dots over i's and crossbars of t's.
        for (int i = 0, n = random_.Int(0, 2); i < n; ++i) {
            const double dx = random_.Uniform(x, cx);
            const double dy = baseline - xHeight * random_.Uniform(1.4, 1.8);
            if (random_.Chance(0.5)) {
                Stamp(dx, dy, pen);
                Stamp(dx + 2 * scale_, dy - 2 * scale_, pen);
            } else {
                const double length = random_.Uniform(30, 70) * scale_;
                DrawCurve({dx, dx + length * 0.5, dx + length},
                          {dy + 30 * scale_, dy + 28 * scale_, dy + 26 * scale_}, pen);
            }
        }
        return cx;
    }

    // A Catmull-Rom spline through the points, stamped at steps of about a
    // third of the pen's core.
    void DrawCurve(const std::vector<double>& px, const std::vector<double>& py, const Pen& pen)
    {
        const double step = std::max(1.0, pen.reach / 4.0);
        const std::size_t n = px.size();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const std::size_t i0 = i == 0 ? 0 : i - 1, i3 = std::min(n - 1, i + 2);
            const double x0 = px[i0], x1 = px[i], x2 = px[i + 1], x3 = px[i3];
            const double y0 = py[i0], y1 = py[i], y2 = py[i + 1], y3 = py[i3];
            const double length = std::hypot(x2 - x1, y2 - y1) * 1.3 + 1;
            const int steps = int(length / step) + 1;
            for (int k = 0; k <= steps; ++k) {
                const double t = double(k) / steps, t2 = t * t, t3 = t2 * t;
                const double x = 0.5 * (2 * x1 + (-x0 + x2) * t
                                        + (2 * x0 - 5 * x1 + 4 * x2 - x3) * t2
                                        + (-x0 + 3 * x1 - 3 * x2 + x3) * t3);
                const double y = 0.5 * (2 * y1 + (-y0 + y2) * t
                                        + (2 * y0 - 5 * y1 + 4 * y2 - y3) * t2
                                        + (-y0 + 3 * y1 - 3 * y2 + y3) * t3);
                Stamp(x, y, pen);
            }
        }
    }

    void Stamp(double fx, double fy, const Pen& pen)
    {
        const int x = int(std::lround(fx)), y = int(std::lround(fy));
        if (x - pen.reach < 0 || y - pen.reach < 0 || x + pen.reach >= page_.width
            || y + pen.reach >= page_.height) {
            return;
        }
        std::uint8_t* centre = Row(page_, y) + x;
        for (const Pen::Dot& dot : pen.dots) {
            std::uint8_t& p = centre[std::ptrdiff_t(dot.dy) * page_.width + dot.dx];
            p = std::min(p, dot.level);
        }
    }

    // Specks of dust and toner: some pure black, most near-black or grey.
    void ScatterDust()
    {
        const int specks = int(4000 * scale_ * scale_);
        for (int i = 0; i < specks; ++i) {
            const int x = random_.Int(0, page_.width - 4), y = random_.Int(0, page_.height - 4);
            const int size = random_.Int(1, 3);
            const double kind = random_.Uniform();
            const std::uint8_t level =
                kind < 0.2 ? 0 : kind < 0.6 ? 1 : std::uint8_t(random_.Int(2, 90));
            for (int dy = 0; dy < size; ++dy) {
                for (int dx = 0; dx < size; ++dx) {
                    std::uint8_t& p = Row(page_, y + dy)[x + dx];
                    p = std::min(p, level);
                }
            }
        }
    }

    InkPage& page_;
    double scale_;
    Random random_;
    std::vector<Pen> pens_;
};

// Thin ink: a few per cent of the stroke cores come out near-black, not black.
void ThinTheInk(InkPage& page, std::uint32_t seed)
{
    for (int y = 0; y < page.height; ++y) {
        std::uint8_t* row = Row(page, y);
        for (int x = 0; x < page.width; ++x) {
            if (row[x] == 0 && PlaceHash(std::uint32_t(x), std::uint32_t(y), seed) % 32 == 0) {
                row[x] = 1;
            }
        }
    }
}

} // namespace

InkPage HandwrittenPage(int dpi, std::uint64_t seed)
{
    // A4, 210 x 297 mm, in the sizes scanners give it: 4960 x 7016 at 600 dpi.
    InkPage page;
    page.width = int(210 / 25.4 * dpi);
    page.height = int(std::lround(297 / 25.4 * dpi));
    page.ink.assign(std::size_t(page.width) * std::size_t(page.height), 255);
    Scribe(page, dpi, seed).WritePage();
    ThinTheInk(page, std::uint32_t(seed));
    return page;
}

std::int64_t CountBlack(const InkPage& page)
{
    return std::count(page.ink.begin(), page.ink.end(), std::uint8_t(0));
}

} // namespace tavo::testing
