#pragma once
// Measurement algorithm type 4: the automatic contour search (RunAutoLogA with the
// least stages) on a copy of each source image; when it finds no contour, the
// outline engine (TraceThresholdOutline) runs on a fresh copy of the caller's
// image. The axis is 'X' when the first orientation code is 131074, else 'Y'; the
// reference range is the set-up box's x (for 'X') or y (for 'Y') pair. The box's
// other pair describes only the section it was drawn on, and the same set-up
// serves every key angle: it bounds no outline.

#include "engine/measure/MeasureAlgorithm.h"

namespace quadrel {

class AutoLogAAlgorithm final : public MeasureAlgorithm {
public:
    void Setup(const MeasureSetup& setup) override;
    // Raises qexNullPoint for a missing image, qexInvalidArgument for a range whose coordinates
    // are no whole numbers and, after one debug-log record, for an image whose structure has no
    // outline that passes the driver's check.
    void Run(const MeasureImage& image, std::span<Point2D> points) override;

private:
    MeasureSetup setup_;
};

}  // namespace quadrel
