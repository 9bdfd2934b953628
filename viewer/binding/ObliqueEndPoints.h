#pragma once
// The two end points of the oblique line as the library reports them after a
// shift or a rotation (reply words Param0..Param3).

#include "viewer/binding/PixelPoint.h"

namespace quadrel {

struct ObliqueEndPoints {
    PixelPoint first;
    PixelPoint second;

    friend bool operator==(const ObliqueEndPoints&, const ObliqueEndPoints&) = default;
};

}  // namespace quadrel
