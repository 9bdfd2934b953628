#pragma once
// Model points along a run of pixels, voxels or ray steps, four at a time, in
// single precision. The start of a run is summed in double from single-precision
// terms and rounded once; the lanes of a group then follow by float additions of
// the run's step, so every renderer of the acquisition families walks a run to
// the same bits.

#include <array>
#include <cstdint>

#include "engine/maths/ViewMatrix.h"

namespace quadrel {

struct Vec3f {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// Four model points, one per lane.
struct Point4 {
    std::array<float, 4> x{};
    std::array<float, 4> y{};
    std::array<float, 4> z{};
};

// The first three rows of a view transform rounded to single precision, by
// column: column 0, 1, 2 multiply the view coordinates a, b, c; column 3 is the
// translation.
struct FloatTransform {
    std::array<Vec3f, 4> column{};

    [[nodiscard]] static FloatTransform From(const ViewMatrix& matrix)
    {
        FloatTransform out;
        for (size_t k = 0; k < 4; ++k) {
            out.column[k] = {static_cast<float>(matrix[k]), static_cast<float>(matrix[4 + k]),
                             static_cast<float>(matrix[8 + k])};
        }
        return out;
    }

    // Column k of the unrounded matrix times a coordinate, each product rounded
    // to single precision (the fixed depth of a plane).
    [[nodiscard]] static Vec3f ColumnProduct(const ViewMatrix& matrix, size_t k, double coordinate)
    {
        return {static_cast<float>(matrix[k] * coordinate),
                static_cast<float>(matrix[4 + k] * coordinate),
                static_cast<float>(matrix[8 + k] * coordinate)};
    }
};

// The single-precision product of a column and a coordinate, rounded once (a term
// that stays fixed along many runs, such as one row of a box). The product is
// formed in single precision: a coordinate below 2^24 converts exactly, so this is
// the exact product rounded to single precision, with no wider value in between
// that an optimiser could carry on in place of the rounded one.
[[nodiscard]] inline Vec3f RoundedProduct(const Vec3f& column, int32_t coordinate)
{
    const auto c = static_cast<float>(coordinate);
    return {column.x * c, column.y * c, column.z * c};
}

// The start point of a run: terms added in double in the order given, rounded to
// single precision once.
class RunStart {
public:
    explicit RunStart(const Vec3f& origin)
        : x_(origin.x), y_(origin.y), z_(origin.z)
    {
    }

    RunStart& Add(const Vec3f& term)
    {
        x_ += static_cast<double>(term.x);
        y_ += static_cast<double>(term.y);
        z_ += static_cast<double>(term.z);
        return *this;
    }

    RunStart& Add(const Vec3f& column, double coordinate)
    {
        x_ += static_cast<double>(column.x) * coordinate;
        y_ += static_cast<double>(column.y) * coordinate;
        z_ += static_cast<double>(column.z) * coordinate;
        return *this;
    }

    [[nodiscard]] Vec3f Rounded() const
    {
        return {static_cast<float>(x_), static_cast<float>(y_), static_cast<float>(z_)};
    }

private:
    double x_;
    double y_;
    double z_;
};

// How the column term M0 x enters the start of a pixel's rays: as the exact
// product, or rounded to single precision first (like the row term M1 y).
enum class ColumnTerm : uint8_t { Exact, Rounded };

// The start points of the rays of pixel x in a row: M3 + M1 y + M0 x summed in
// double once per pixel (M1 y already in single precision, M0 x by `column`), and
// for step w that sum plus M2 w, rounded to single precision once. Every march of
// the pixel, the first and any restart, takes its start from here.
class PixelRayStart {
public:
    PixelRayStart(const FloatTransform& columns, const Vec3f& rowTerm, int32_t x, ColumnTerm column)
        : sum_(columns.column[3]), depth_(columns.column[2])
    {
        sum_.Add(rowTerm);
        if (column == ColumnTerm::Rounded) {
            sum_.Add(RoundedProduct(columns.column[0], x));
        } else {
            sum_.Add(columns.column[0], static_cast<double>(x));
        }
    }

    [[nodiscard]] Vec3f At(int64_t w) const
    {
        RunStart point = sum_;
        return point.Add(depth_, static_cast<double>(w)).Rounded();
    }

private:
    RunStart sum_;
    Vec3f depth_;
};

// How the lanes of a group are carried.
enum class LaneCarry : uint8_t {
    // Each lane is the previous one plus the step in single precision; the next
    // group starts at this group's start plus four steps.
    Single,
    // The point runs in double within a group, each lane stored in single
    // precision; the point is stored back in single precision after the group.
    Extended,
};

class RunStepper {
public:
    RunStepper(const Vec3f& start, const Vec3f& step, LaneCarry carry)
        : point_(start), step_(step), carry_(carry)
    {
    }

    // The four points of the current group, then moves to the next group.
    void Next(Point4& lanes)
    {
        if (carry_ == LaneCarry::Single) {
            NextSingle(lanes);
        } else {
            NextExtended(lanes);
        }
    }

private:
    void NextSingle(Point4& lanes)
    {
        float x = point_.x;
        float y = point_.y;
        float z = point_.z;
        for (size_t i = 0; i < 4; ++i) {
            lanes.x[i] = x;
            lanes.y[i] = y;
            lanes.z[i] = z;
            x += step_.x;
            y += step_.y;
            z += step_.z;
        }
        point_.x += 4.0f * step_.x;
        point_.y += 4.0f * step_.y;
        point_.z += 4.0f * step_.z;
    }

    void NextExtended(Point4& lanes)
    {
        double x = point_.x;
        double y = point_.y;
        double z = point_.z;
        for (size_t i = 0; i < 4; ++i) {
            lanes.x[i] = static_cast<float>(x);
            lanes.y[i] = static_cast<float>(y);
            lanes.z[i] = static_cast<float>(z);
            x += static_cast<double>(step_.x);
            y += static_cast<double>(step_.y);
            z += static_cast<double>(step_.z);
        }
        point_ = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }

    Vec3f point_;
    Vec3f step_;
    LaneCarry carry_;
};

}  // namespace quadrel
