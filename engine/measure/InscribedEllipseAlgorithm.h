#pragma once
// The outline every algorithm type makes until its own arrives: the ellipse
// inscribed in the set-up's reference box, whatever the image shows.

#include "engine/measure/MeasureAlgorithm.h"

namespace quadrel {

class InscribedEllipseAlgorithm final : public MeasureAlgorithm {
public:
    void Setup(const MeasureSetup& setup) override;
    // Point j at parameter t = 2 pi j / n: (cx + a sin t, cy - b cos t), with the box centre
    // (cx, cy) and half sides a, b, so point 0 is the top of the ellipse and the points run
    // clockwise on screen.
    void Run(const MeasureImage& image, std::span<Point2D> points) override;

private:
    MeasureSetup setup_;
};

}  // namespace quadrel
