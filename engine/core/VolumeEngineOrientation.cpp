// VolumeEngine: the orientation view (OH) and the view vectors it shares
// with the view geometry.

#include <array>
#include <cstdint>

#include "engine/core/VolumeEngine.h"
#include "engine/glview/OrientationRenderer.h"
#include "engine/glview/ViewGeometry.h"
#include "engine/maths/ViewMatrix.h"

namespace quadrel {

namespace {

// The section plane whose slices the orientation view's plane code follows:
// 70-72 as they are, 83-85 as 70-72; the 3D view codes follow plane 70.
int32_t FollowedSectionPlane(int16_t planeCode)
{
    constexpr int16_t kFirstHalfMoveCode = 83;
    constexpr int16_t kLastHalfMoveCode = 85;
    if (planeCode >= kPlaneA && planeCode <= kPlaneC) {
        return planeCode;
    }
    if (planeCode >= kFirstHalfMoveCode && planeCode <= kLastHalfMoveCode) {
        return kPlaneA + (planeCode - kFirstHalfMoveCode);
    }
    return kPlaneA;
}

}  // namespace

uint32_t VolumeEngine::GetVisibleSliceRange(int32_t plane, int32_t& first, int32_t& last) const
{
    if (!viewGeometry_ || !orientationRenderer_) {
        return ERR_NULL_OBJECT;
    }
    std::array<int32_t, 3> minima{};
    std::array<int32_t, 3> maxima{};
    const uint32_t status = orientationRenderer_->GetRanges(minima, maxima);
    if (status != ERR_OK) {
        return status;
    }
    return viewGeometry_->GetVisibleSliceRange(plane, first, last, minima, maxima);
}

uint32_t VolumeEngine::RenderOrientation()
{
    if (!orientationRenderer_) {
        return ERR_NULL_OBJECT;
    }
    return orientationRenderer_->RenderToImage();
}

uint32_t VolumeEngine::DrawOrientation()
{
    if (!orientationRenderer_) {
        return ERR_NULL_OBJECT;
    }
    return orientationRenderer_->Draw();
}

uint32_t VolumeEngine::GetOrientationImage(uint8_t* destination)
{
    if (!orientationRenderer_) {
        return ERR_NULL_OBJECT;
    }
    return orientationRenderer_->CopyImage(destination);
}

uint32_t VolumeEngine::SetOrientationPlane(int16_t planeCode)
{
    if (!orientationRenderer_) {
        return ERR_NULL_OBJECT;
    }
    return orientationRenderer_->SetPlaneCode(planeCode);
}

uint32_t VolumeEngine::RotateOrientation(double amount)
{
    if (!viewGeometry_ || !orientationRenderer_) {
        return ERR_NULL_OBJECT;
    }
    // The section views' own slice spacing, which already holds the view's
    // zoom: the plane then stands on the slice the section views show at any
    // zoom, so no camera zoom enters the move, and the move changes none.
    double spacing = 0.0;
    const uint32_t status = viewGeometry_->GetSliceSpacing(
        FollowedSectionPlane(orientationRenderer_->Camera().PlaneCode()), spacing);
    if (status != ERR_OK) {
        return status;
    }
    return orientationRenderer_->MoveSlice(spacing, amount);
}

uint32_t VolumeEngine::RotateOrientationAxis(int16_t axis, double degrees)
{
    if (!orientationRenderer_) {
        return ERR_NULL_OBJECT;
    }
    return orientationRenderer_->RotateAxis(axis, degrees);
}

uint32_t VolumeEngine::TranslateOrientation(int32_t first, int32_t second)
{
    if (!viewGeometry_ || !orientationRenderer_) {
        return ERR_NULL_OBJECT;
    }
    return orientationRenderer_->Translate(first, second, viewGeometry_->GetPixelScale());
}

uint32_t VolumeEngine::ReleaseOrientationContext()
{
    if (!orientationRenderer_) {
        return ERR_NULL_OBJECT;
    }
    return orientationRenderer_->ReleaseContext();
}

uint32_t VolumeEngine::GetViewVectors(double* destination)
{
    if (!viewGeometry_ || !orientationRenderer_ || destination == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const uint32_t status = orientationRenderer_->GetVectors(camera_.Vectors);
    if (status != ERR_OK) {
        return status;
    }
    return viewGeometry_->GetOrientation(destination);
}

uint32_t VolumeEngine::SetViewVectors(const double* source)
{
    if (!viewGeometry_ || !orientationRenderer_ || source == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const uint32_t status = orientationRenderer_->SetVectors(camera_.Vectors);
    if (status != ERR_OK) {
        return status;
    }
    return viewGeometry_->SetOrientation(source);
}

}  // namespace quadrel
