/*
 * Turns the shell's vertex grid and the section plane into two OpenGL display lists, so a frame
 * can replay the same geometry several times by list number. The model list closes the solid with
 * four walls and two surfaces, then adds its edge lines; Grid finds the points, and PairStrip and
 * Run walk them in either direction. The plane list holds one square from SectionPlaneCorners.
 * Both builders need a current GL context, and the vertex vector must hold rows x 2 x columns
 * points.
 */
#include "engine/glview/OrientationLists.h"

#include <algorithm>

namespace quadrel {

namespace {

// Indices of the grid's points: A[r][j] and B[r][j].
class Grid {
public:
    Grid(const std::vector<Vec3>& vertices, int32_t columns) : vertices_(vertices), columns_(columns) {}
    [[nodiscard]] const Vec3& A(int32_t r, int32_t j) const { return At(r, j); }
    [[nodiscard]] const Vec3& B(int32_t r, int32_t j) const { return At(r, columns_ + j); }

private:
    [[nodiscard]] const Vec3& At(int32_t r, int32_t k) const
    {
        // A row stores its inner points before its outer ones, so it is 2 x columns long: with 10
        // columns, B(3, 2) is index 3 x 20 + 12 = 72. The range is not checked here, so r and j
        // must lie inside the grid.
        return vertices_[static_cast<size_t>(r) * 2 * static_cast<size_t>(columns_) + static_cast<size_t>(k)];
    }
    const std::vector<Vec3>& vertices_;
    int32_t columns_;
};

void Vertex(const GlApi& gl, const Vec3& point) { gl.Vertex3d(point[0], point[1], point[2]); }

void Colour(const GlApi& gl, size_t index)
{
    const ShellColour& c = kShellColours[index];
    gl.Color4f(c[0], c[1], c[2], c[3]);
}

// One triangle strip of pairs (first(k), second(k)) for k from `from` to `to`, either way.
template <typename First, typename Second>
void PairStrip(const GlApi& gl, int32_t from, int32_t to, First first, Second second)
{
    const int32_t step = from <= to ? 1 : -1;
    gl.Begin(GL_TRIANGLE_STRIP);
    // The end test follows the two vertices so that `to` is included in both directions; from ==
    // to gives one pair, which draws no triangle. Callers need at least one column and row, since
    // a run from 0 to -1 would step down to index -1.
    for (int32_t k = from;; k += step) {
        Vertex(gl, first(k));
        Vertex(gl, second(k));
        if (k == to) {
            break;
        }
    }
    gl.End();
}

// The points point(k) for k from `from` to `to`, either way, appended to an open line strip.
template <typename Point>
void Run(const GlApi& gl, int32_t from, int32_t to, Point point)
{
    const int32_t step = from <= to ? 1 : -1;
    for (int32_t k = from;; k += step) {
        Vertex(gl, point(k));
        if (k == to) {
            break;
        }
    }
}

}  // namespace

std::array<Vec3, 4> SectionPlaneCorners(const SectionPlane& plane, double radius)
{
    const double a = (plane.height - 1) * plane.firstScale;
    const double b = (plane.width - 1) * plane.secondScale;
    const double larger = std::max(a, b);
    const double h = larger > 20.0 * radius ? larger : 20.0 * radius;
    const Vec3& u = plane.first;
    const Vec3& v = plane.second;
    std::array<Vec3, 4> corners{};
    for (size_t i = 0; i < 3; ++i) {
        const double centre = plane.origin[i] + (a * u[i] + b * v[i]) / 2.0;
        // The corners go round the square, as GL_POLYGON needs an outline that does not cross
        // itself. With centre 0, h = 20, u = (1, 0, 0) and v = (0, 0, 1) they are (-20, 0, -20),
        // (20, 0, -20), (20, 0, 20), (-20, 0, 20).
        corners[0][i] = centre - h * (u[i] + v[i]);
        corners[1][i] = corners[0][i] + 2.0 * h * u[i];
        corners[2][i] = corners[1][i] + 2.0 * h * v[i];
        corners[3][i] = corners[2][i] - 2.0 * h * u[i];
    }
    return corners;
}

void BuildModelList(const GlApi& gl, const std::vector<Vec3>& vertices, int32_t columns, int32_t rows)
{
    const Grid grid(vertices, columns);
    const int32_t c = columns;
    const int32_t last = rows - 1;
    gl.NewList(kModelList, GL_COMPILE);
    // The four walls and two surfaces must together leave no gap: the stencil passes in DrawPasses
    // tell inside from outside by counting the surfaces in front of the plane.
    Colour(gl, 5);
    PairStrip(gl, 0, c - 1, [&](int32_t j) { return grid.A(0, j); }, [&](int32_t j) { return grid.B(0, j); });
    Colour(gl, 6);
    PairStrip(gl, c - 1, 0, [&](int32_t j) { return grid.A(last, j); }, [&](int32_t j) { return grid.B(last, j); });
    Colour(gl, 3);
    PairStrip(gl, last, 0, [&](int32_t r) { return grid.A(r, 0); }, [&](int32_t r) { return grid.B(r, 0); });
    Colour(gl, 4);
    PairStrip(gl, 0, last, [&](int32_t r) { return grid.A(r, c - 1); }, [&](int32_t r) { return grid.B(r, c - 1); });
    Colour(gl, 2);
    for (int32_t r = rows - 2; r >= 0; --r) {
        PairStrip(gl, 0, c - 1, [&](int32_t j) { return grid.B(r, j); }, [&](int32_t j) { return grid.B(r + 1, j); });
    }
    Colour(gl, 1);
    for (int32_t r = 0; r <= rows - 2; ++r) {
        PairStrip(gl, 0, c - 1, [&](int32_t j) { return grid.A(r, j); }, [&](int32_t j) { return grid.A(r + 1, j); });
    }
    // Edges come last so that they blend over the faces when the list is replayed without depth
    // writes.
    Colour(gl, 0);
    for (const int32_t r : {0, last}) {
        // One closed outline per end row: along the inner points, back along the outer ones, then
        // the first point again, because a line strip does not close itself.
        gl.Begin(GL_LINE_STRIP);
        Run(gl, 0, c - 1, [&](int32_t j) { return grid.A(r, j); });
        Run(gl, c - 1, 0, [&](int32_t j) { return grid.B(r, j); });
        Vertex(gl, grid.A(r, 0));
        gl.End();
    }
    // The four lengthwise edges join the two end outlines, which completes the twelve edges of the
    // block.
    const auto edge = [&](int32_t from, int32_t to, int32_t j, bool outer) {
        gl.Begin(GL_LINE_STRIP);
        Run(gl, from, to, [&](int32_t r) { return outer ? grid.B(r, j) : grid.A(r, j); });
        gl.End();
    };
    edge(last, 0, 0, false);
    edge(last, 0, 0, true);
    edge(0, last, c - 1, false);
    edge(0, last, c - 1, true);
    gl.EndList();
}

void BuildPlaneList(const GlApi& gl, const std::optional<SectionPlane>& plane, double radius)
{
    // The list is replaced even without a plane, so an earlier square cannot be replayed.
    gl.NewList(kPlaneList, GL_COMPILE);
    if (plane) {
        const ShellColour& black = kShellColours[7];
        // Color3f sets alpha to 1, so the table's 0.8 is not used for the plane.
        gl.Color3f(black[0], black[1], black[2]);
        gl.Begin(GL_POLYGON);
        for (const Vec3& corner : SectionPlaneCorners(*plane, radius)) {
            Vertex(gl, corner);
        }
        gl.End();
    }
    gl.EndList();
}

}  // namespace quadrel
