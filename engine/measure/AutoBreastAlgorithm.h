#pragma once
// Measurement algorithm type 5: the automatic breast outline (AutoBreastWork
// with the least stages and the rim detector) on each source image. The axis is
// 'X' when the first orientation code is 131074, else 'Y'; the reference range is
// the set-up box's x (for 'X') or y (for 'Y') extent.

#include "engine/measure/MeasureAlgorithm.h"

namespace quadrel {

class AutoBreastAlgorithm final : public MeasureAlgorithm {
public:
    void Setup(const MeasureSetup& setup) override;
    // Raises qexNullPoint for a missing image, qexInvalidArgument for a box that is no
    // whole range or an outline that cannot be found, qexException when a stage fails.
    void Run(const MeasureImage& image, std::span<Point2D> points) override;

private:
    MeasureSetup setup_;
};

}  // namespace quadrel
