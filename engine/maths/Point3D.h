#pragma once
// A point of the measurement geometry: three doubles in model units.

namespace quadrel {

struct Point3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    // All three coordinates 0.0.
    void Clear();
};

}  // namespace quadrel
