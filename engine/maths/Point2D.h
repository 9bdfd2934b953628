#pragma once
// A point of a 2D outline: x and y in image units.

namespace quadrel {

struct Point2D {
    double x = 0.0;
    double y = 0.0;
};

}  // namespace quadrel
