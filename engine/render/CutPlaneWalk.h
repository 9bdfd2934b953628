#pragma once
// The erase of an axis-walk renderer along one section plane's axis: every pixel
// of the plane image whose mask cell cuts casts a ray of a given length through
// the volume and erases the cell of each inside position (CutVolumes). The frame
// comes from a 4 x 4 row-major matrix whose entries are taken x1024 (truncated):
// column k is Ck = (m[k], m[4 + k], m[8 + k]), the origin T = C3.
//
//   plane 70 (A): row j starts at T + j C1, column i adds i C0, the ray runs along C2;
//                 mask cell (j, i).
//   plane 71 (B): orientation 1: row j starts at T + j C2, column i adds i C1, mask
//                 cell (j, mask width - 1 - i); any other orientation: row j at
//                 T + j C1, column i adds i C2, mask cell (j, i); the ray runs along C0.
//   plane 72 (C): row j starts at T + j C2, column i adds i C0, the ray runs along C1;
//                 mask cell (j, i) for a non-zero orientation, else (mask height - 1
//                 - j, i).
//
// Positions are computed in 64 bits and checked at the walk's corners first: a
// walk one of whose positions leaves int32 is refused whole. Pixels whose mask
// cell lies outside the mask are not cut. Nothing is clipped to the render box.

#include <array>
#include <cstdint>
#include <optional>

#include "engine/maths/ViewMatrix.h"
#include "engine/render/CutVolumes.h"
#include "engine/render/MaskView.h"

namespace quadrel {

class CutPlaneWalk {
public:
    using Vector = std::array<int64_t, 3>;

    // The walk of plane 70-72 over a plane image of rows x columns pixels, rays of
    // rayLength steps. Empty for another plane id or a matrix entry whose x1024 form
    // is not finite or leaves int32.
    [[nodiscard]] static std::optional<CutPlaneWalk> ForPlane(int16_t planeId,
                                                             uint16_t orientation,
                                                             const ViewMatrix& matrix,
                                                             int32_t rows, int32_t columns,
                                                             int64_t rayLength);

    // 1; 1111 when a position of the walk leaves int32 (nothing erased).
    [[nodiscard]] uint32_t Run(const MaskView& mask, const CutVolumes& volumes) const;

private:
    CutPlaneWalk() = default;

    [[nodiscard]] bool FitsInt32() const;
    void WalkRay(const Vector& start, const CutVolumes& volumes) const;

    Vector start_{};
    Vector rowStep_{};
    Vector columnStep_{};
    Vector rayStep_{};
    int32_t rows_ = 0;
    int32_t columns_ = 0;
    int64_t rayLength_ = 0;
    bool mirrorColumns_ = false;
    bool flipRows_ = false;
};

}  // namespace quadrel
