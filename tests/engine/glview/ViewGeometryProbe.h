/*
 * Wraps a const ViewGeometry by reference and hands out copies of its fields, one field or array
 * element per call. Nothing is cached, so a probe made at the start of a test reads the state as
 * it stands at the time of the call, after whatever setters, builds or resets have run since. A
 * returned array is a snapshot and does not follow later changes. Reading a flag does not consume
 * it, so the accessors can be called in any order. The geometry must outlive its probe.
 */
#pragma once
// Read access to the state of a ViewGeometry that has no getter of its own
// (pending flags, factors, requested sizes, the oblique frame), so that the
// tests can follow a setter's flags to the build that consumes them.

#include <array>
#include <cstdint>

#include "engine/glview/ViewGeometry.h"
#include "engine/maths/ViewMatrix.h"

namespace quadrel {

// Reading these members directly works only while ViewGeometry grants this class access, so a new
// name or namespace needs the same change there.
class ViewGeometryProbe {
public:
    explicit ViewGeometryProbe(const ViewGeometry& geometry) : geometry_(geometry) {}

    [[nodiscard]] std::array<uint8_t, 4> RotationPending() const
    {
        return geometry_.rotationPending_;
    }
    [[nodiscard]] std::array<uint8_t, 4> MatrixDirty() const { return geometry_.matrixDirty_; }
    [[nodiscard]] std::array<uint8_t, 4> ZoomPending() const { return geometry_.zoomPending_; }
    [[nodiscard]] std::array<uint8_t, 3> PivotMode() const { return geometry_.pivotMode_; }
    [[nodiscard]] uint8_t BoxChanged() const { return geometry_.boxChanged_; }
    [[nodiscard]] uint8_t BoundsPending() const { return geometry_.boundsPending_; }
    [[nodiscard]] int16_t PresetCode() const { return geometry_.presetCode_; }
    [[nodiscard]] int16_t PlaneRotationAxis() const { return geometry_.planeRotationAxis_; }
    [[nodiscard]] int16_t VolumeRotationAxis() const { return geometry_.volumeRotationAxis_; }
    // The index is the view number less 70: 0 to 2 for planes 70 to 72 and 3 for view 73. It goes
    // to the subscript without a range check.
    [[nodiscard]] std::array<double, 3> RotationStep(size_t view) const
    {
        return geometry_.rotationSteps_[view];
    }
    [[nodiscard]] std::array<double, 3> LastCentre() const { return geometry_.lastCentre_; }
    [[nodiscard]] std::array<double, 3> ReferenceCentre() const
    {
        return geometry_.referenceCentre_;
    }
    [[nodiscard]] std::array<double, 3> Pivot() const { return geometry_.pivot_; }
    [[nodiscard]] std::array<double, 3> LastPlaneScales() const
    {
        return geometry_.lastPlaneScales_;
    }
    [[nodiscard]] double Scale(size_t view) const { return geometry_.planeScales_[view]; }
    [[nodiscard]] double LargeViewFactor() const { return geometry_.largeViewFactor_; }
    [[nodiscard]] double PivotFactor() const { return geometry_.pivotFactor_; }
    [[nodiscard]] double PreviousScale() const { return geometry_.previousScale_; }
    [[nodiscard]] uint8_t FirstSizing() const { return geometry_.firstSizing_; }
    // The size as passed to SetViewSize, before clamping: 800 asked of plane 70 stays 800 here
    // while GetViewSize reports 600.
    [[nodiscard]] int32_t RequestedWidth(size_t view) const
    {
        return geometry_.planeViews_[view].requestedWidth;
    }
    [[nodiscard]] int32_t RequestedHeight(size_t view) const
    {
        return geometry_.planeViews_[view].requestedHeight;
    }
    [[nodiscard]] double RatioX(size_t view) const { return geometry_.planeViews_[view].ratioX; }
    [[nodiscard]] double RatioY(size_t view) const { return geometry_.planeViews_[view].ratioY; }
    [[nodiscard]] std::array<int32_t, 3> BoxMin() const { return geometry_.boxMin_; }
    [[nodiscard]] std::array<int32_t, 3> BoxMax() const { return geometry_.boxMax_; }
    [[nodiscard]] ViewMatrix ObliqueMatrix() const { return geometry_.obliqueMatrix_; }
    [[nodiscard]] uint8_t ObliqueDefined() const { return geometry_.obliqueDefined_; }
    [[nodiscard]] std::array<double, 3> ObliqueOrigin() const { return geometry_.obliqueOrigin_; }
    [[nodiscard]] std::array<std::array<double, 4>, 3> ObliqueAxes() const
    {
        return geometry_.obliqueAxes_;
    }
    [[nodiscard]] std::array<std::array<double, 4>, 3> ObliqueAxesDefined() const
    {
        return geometry_.obliqueAxesDefined_;
    }

private:
    const ViewGeometry& geometry_;
};

}  // namespace quadrel
