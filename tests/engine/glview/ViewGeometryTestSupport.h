#pragma once
// Shared set-up of the view geometry tests: a volume header with a chosen
// grid flag, a geometry prepared with extents and view sizes, matrix
// comparisons, and a small column-vector matrix helper of the tests' own
// (independent of Transform3D) for expected matrices.

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "engine/document/InfoBlock.h"
#include "engine/glview/ViewGeometry.h"
#include "engine/maths/Transform3D.h"
#include "engine/maths/ViewMatrix.h"
#include "quadrel/msg3d.h"

namespace quadrel::test {

inline constexpr double kCartesian = 0.0;
inline constexpr double kAcquisition = 1.0;

// Row by row, column vectors, as a ViewMatrix.
using Mat = std::array<double, 16>;

inline Mat Identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

inline Mat Mul(const Mat& a, const Mat& b)
{
    Mat out{};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            for (int k = 0; k < 4; ++k) {
                out[row * 4 + column] += a[row * 4 + k] * b[k * 4 + column];
            }
        }
    }
    return out;
}

inline Mat Translation(double x, double y, double z)
{
    return {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1};
}

inline Mat UniformScale(double s)
{
    return {s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1};
}

// The right-handed rotation by degrees about model axis 0, 1 or 2, which a plane rotation
// setter call with the same angle leads to (the setters queue the negated step).
inline Mat AxisRotation(int axis, double degrees)
{
    const double radians = degrees * 0.017453292519943295;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    switch (axis) {
        case 0:
            return {1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1};
        case 1:
            return {c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1};
        default:
            return {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    }
}

// (x, y, z) of M x (v, 1).
inline std::array<double, 3> Apply(const ViewMatrix& m, const std::array<double, 3>& v)
{
    std::array<double, 3> out{};
    for (size_t row = 0; row < 3; ++row) {
        out[row] =
            m[row * 4] * v[0] + m[row * 4 + 1] * v[1] + m[row * 4 + 2] * v[2] + m[row * 4 + 3];
    }
    return out;
}

inline void ExpectMatrixNear(const ViewMatrix& actual, const Mat& expected, double tolerance)
{
    for (size_t i = 0; i < 16; ++i) {
        if (tolerance == 0.0) {
            EXPECT_EQ(actual[i], expected[i]) << "element " << i;
        } else {
            EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
        }
    }
}

inline std::unique_ptr<ScanInfoBlock> MakeHeader(double gridFlag, double firstValue = 0.0)
{
    auto header = std::make_unique<ScanInfoBlock>();
    header->WriteDouble(INFO_FORMAT_MARKER, firstValue);
    header->WriteDouble(INFO_GRID_FLAG, gridFlag);
    return header;
}

// A geometry over a volume of the given extent with the header attached; views are sized
// by the caller.
struct Prepared {
    std::unique_ptr<ScanInfoBlock> header;
    std::unique_ptr<ViewGeometry> geometry;
};

inline Prepared Prepare(double gridFlag, std::array<int32_t, 3> dims, double firstValue = 0.0)
{
    Prepared prepared{MakeHeader(gridFlag, firstValue), std::make_unique<ViewGeometry>()};
    EXPECT_EQ(prepared.geometry->SetVolumeDims(dims[0], dims[1], dims[2]), ERR_OK);
    EXPECT_EQ(prepared.geometry->AttachVolumeHeader(prepared.header.get()), ERR_OK);
    return prepared;
}

// The numbered transform-pair operations by view index 0..3 (views 70..73).
inline void GetPair(const ViewGeometry& geometry, size_t index, Transform3D& view,
                    Transform3D& orientation)
{
    switch (index) {
        case 0:
            geometry.GetTransformPair0(view, orientation);
            break;
        case 1:
            geometry.GetTransformPair1(view, orientation);
            break;
        case 2:
            geometry.GetTransformPair2(view, orientation);
            break;
        default:
            geometry.GetTransformPair3(view, orientation);
            break;
    }
}

inline void LoadPair(ViewGeometry& geometry, size_t index, const Transform3D& view,
                     const Transform3D& orientation)
{
    switch (index) {
        case 0:
            geometry.LoadTransformPair0(view, orientation);
            break;
        case 1:
            geometry.LoadTransformPair1(view, orientation);
            break;
        case 2:
            geometry.LoadTransformPair2(view, orientation);
            break;
        default:
            geometry.LoadTransformPair3(view, orientation);
            break;
    }
}

// SetTransform5..8 for index 0..3.
inline void SetOrientationTransform(ViewGeometry& geometry, size_t index,
                                    const Transform3D& orientation)
{
    switch (index) {
        case 0:
            geometry.SetTransform5(orientation);
            break;
        case 1:
            geometry.SetTransform6(orientation);
            break;
        case 2:
            geometry.SetTransform7(orientation);
            break;
        default:
            geometry.SetTransform8(orientation);
            break;
    }
}

inline ViewMatrix Build(ViewGeometry& geometry, uint8_t pivotFlag, int16_t viewCode)
{
    ViewMatrix out{};
    EXPECT_EQ(geometry.BuildViewMatrix(pivotFlag, viewCode, out), ERR_OK);
    return out;
}

}  // namespace quadrel::test
