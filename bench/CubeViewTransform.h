#pragma once
// The view transform of the Cartesian renderer benchmarks: a cube volume of
// `side` voxels turned 30/45/0 degrees about its centre and scaled so that its
// diagonal fills a square view of `view` pixels. The centre offsets of a square
// view are the same for the 3D view and each section plane, so the one
// transform serves them all.

#include <cmath>
#include <cstdint>

#include "engine/maths/Transform3D.h"
#include "engine/maths/ViewMatrix.h"

namespace quadrel::bench {

inline ViewMatrix CubeViewTransform(int32_t side, int32_t view)
{
    const double scale = std::sqrt(3.0) * side / view;
    const auto offsets = CentreOffsets(kVolumeView, false, view, view).value();
    Transform3D transform;
    const double centre = (side - 1) * 0.5;
    transform.Translate(centre, centre, centre);
    static_cast<void>(transform.Rotate(30.0, 45.0, 0.0));
    static_cast<void>(transform.Scale(scale, scale, scale));
    transform.Translate(-offsets[0], -offsets[1], -offsets[2]);
    ViewMatrix matrix{};
    transform.GetMatrix(matrix);
    return matrix;
}

}  // namespace quadrel::bench
