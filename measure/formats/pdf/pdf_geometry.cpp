#include "measure/formats/pdf/pdf_geometry.h"

#include <cmath>
#include <numbers>

namespace tavo::pdf {

Matrix Then(const Matrix& m, const Matrix& t)
{
    return {m.a * t.a + m.b * t.c,         m.a * t.b + m.b * t.d,
            m.c * t.a + m.d * t.c,         m.c * t.b + m.d * t.d,
            m.e * t.a + m.f * t.c + t.e,   m.e * t.b + m.f * t.d + t.f};
}

namespace {

double Cross(Point o, Point p, Point q)
{
    return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
}

} // namespace

ConvexOutline ConvexOutline::Of(std::vector<Point> corners)
{
    // Repeated corners (a closing point equal to the first) say nothing.
    std::vector<Point> distinct;
    for (const Point p : corners) {
        if (distinct.empty() || p.x != distinct.back().x || p.y != distinct.back().y)
            distinct.push_back(p);
    }
    while (distinct.size() > 1 && distinct.back().x == distinct.front().x
           && distinct.back().y == distinct.front().y)
        distinct.pop_back();
    ConvexOutline outline;
    if (distinct.size() < 3)
        return outline;
    const std::size_t n = distinct.size();
    double turn = 0;
    double turned = 0; // the angle the edges turn through: once round for a convex outline
    for (std::size_t i = 0; i < n; ++i) {
        const Point a = distinct[i], b = distinct[(i + 1) % n], c = distinct[(i + 2) % n];
        const double cross = Cross(a, b, c);
        const double dot = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y);
        turned += std::atan2(cross, dot);
        if (cross == 0)
            continue;
        const double sign = cross > 0 ? 1 : -1;
        if (turn != 0 && sign != turn)
            return outline; // not convex
        turn = sign;
    }
    if (turn == 0 || std::abs(turned) > 2 * std::numbers::pi + 1e-6)
        return outline; // all on one line, or winding round more than once (a star)
    outline.corners_ = std::move(distinct);
    outline.turn_ = turn;
    return outline;
}

bool ConvexOutline::Holds(Point p, double slack) const
{
    const std::size_t n = corners_.size();
    if (n == 0)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const Point from = corners_[i];
        const Point to = corners_[(i + 1) % n];
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        if (length == 0)
            continue;
        // How far p lies outside the edge's line.
        const double outside = -turn_ * Cross(from, to, p) / length;
        if (!(outside <= slack))
            return false;
    }
    return true;
}

} // namespace tavo::pdf
