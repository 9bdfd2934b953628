#pragma once
// What a measurement run is set up with: the key-contour step, the points of
// every contour, the reference box in image pixels and the orientation pair
// of the acquisition. Read from the caller's set-up block by the manager.

#include <cstdint>

namespace quadrel {

// The two orientation codes of the set-up block, passed on unread.
struct OrientationPair {
    int32_t First = 0;
    int32_t Second = 0;
};

struct MeasureSetup {
    // Degrees between two key contours: a multiple of 6 that divides 180.
    int32_t KeyStep = 30;
    // Points of every contour: a multiple of 8, 8 to 1000.
    int32_t Points = 40;
    // Reference box corners in image pixels, 0 to 4096; the contours lie about its centre.
    double BoxX0 = 0.0;
    double BoxY0 = 0.0;
    double BoxX1 = 0.0;
    double BoxY1 = 0.0;
    OrientationPair Orientation;
};

}  // namespace quadrel
