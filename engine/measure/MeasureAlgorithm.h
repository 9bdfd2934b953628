#pragma once
// An outline algorithm of the measurement manager: set up once per run, then
// asked for one closed outline per key angle. The manager owns it and makes it
// through MakeMeasureAlgorithm.

#include <span>

#include "engine/maths/Point2D.h"
#include "engine/measure/MeasureImage.h"
#include "engine/measure/MeasureSetup.h"

namespace quadrel {

class MeasureAlgorithm {
public:
    MeasureAlgorithm() = default;
    virtual ~MeasureAlgorithm();
    MeasureAlgorithm(const MeasureAlgorithm&) = delete;
    MeasureAlgorithm& operator=(const MeasureAlgorithm&) = delete;

    // Takes the run's key step, point count, reference box and orientation pair.
    virtual void Setup(const MeasureSetup& setup) = 0;
    // Fills every entry of points with the outline found in image, in image pixels with y
    // pointing down, point 0 on top of the outline and the points in order around it. Raises
    // a qex exception when it finds none; the points are then not used.
    virtual void Run(const MeasureImage& image, std::span<Point2D> points) = 0;
};

}  // namespace quadrel
