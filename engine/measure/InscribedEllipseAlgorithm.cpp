/*
 * Spaces points by equal steps of the ellipse's parameter from the stored set-up alone, so Setup
 * must come before Run.
 */
#include "engine/measure/InscribedEllipseAlgorithm.h"

#include <cmath>
#include <numbers>

namespace quadrel {

void InscribedEllipseAlgorithm::Setup(const MeasureSetup& setup)
{
    setup_ = setup;
}

void InscribedEllipseAlgorithm::Run(const MeasureImage&, std::span<Point2D> points)
{
    const double centreX = (setup_.BoxX0 + setup_.BoxX1) / 2.0;
    const double centreY = (setup_.BoxY0 + setup_.BoxY1) / 2.0;
    // The absolute value lets the box corners come in either order.
    const double halfWidth = std::abs(setup_.BoxX1 - setup_.BoxX0) / 2.0;
    const double halfHeight = std::abs(setup_.BoxY1 - setup_.BoxY0) / 2.0;
    const double count = static_cast<double>(points.size());
    for (size_t j = 0; j < points.size(); ++j) {
        // Of 4 points, j = 1 gives t = pi / 2, the rightmost point. An empty span never reaches
        // this division.
        const double t = 2.0 * std::numbers::pi * static_cast<double>(j) / count;
        points[j] = Point2D{centreX + halfWidth * std::sin(t), centreY - halfHeight * std::cos(t)};
    }
}

}  // namespace quadrel
