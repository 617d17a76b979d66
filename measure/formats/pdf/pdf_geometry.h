#pragma once

#include <vector>

// The plane of a PDF page: the transformation matrices that place what a page
// draws, and the convex outlines a page may clip it to.
namespace tavo::pdf {

struct Point {
    double x = 0;
    double y = 0;
};

// [a b c d e f]: (x, y) goes to (a x + c y + e, b x + d y + f).
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Point Apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }
};

// first, then second: what `cm` does with the current matrix (second).
Matrix Then(const Matrix& first, const Matrix& second);

// A convex outline, its corners in order (either way round). Empty when the
// points given are not a convex outline with an area.
class ConvexOutline {
public:
    static ConvexOutline Of(std::vector<Point> corners);

    bool Empty() const { return corners_.empty(); }
    // Whether p lies inside, or outside by at most `slack`.
    bool Holds(Point p, double slack) const;

private:
    std::vector<Point> corners_;
    double turn_ = 0; // +1 counterclockwise, -1 clockwise
};

} // namespace tavo::pdf
