#include "engine/glview/OrientationRenderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/RendererHeaderFields.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

Vec3 Scaled(const Vec3& v, double factor) { return {v[0] * factor, v[1] * factor, v[2] * factor}; }

}  // namespace

OrientationRenderer::OrientationRenderer() = default;

OrientationRenderer::~OrientationRenderer() = default;

uint32_t OrientationRenderer::BuildGeometry(const uint8_t* header, const double* lineAngles,
                                            const double* frameAngles)
{
    ShellOutline outline;
    const uint32_t result = BuildShellOutline(header, lineAngles, frameAngles, outline);
    if (result != ERR_OK) {
        return result;
    }
    outline_ = outline;
    CameraFrame initialFrame = kInitialFrame;
    if (outline_.record.kind == ShellKind::Geometry1) {
        RotateVectorPair(initialFrame[0], initialFrame[2], std::numbers::pi / 2.0 - outline_.centreLineAngle);
    }
    AimCamera(initialFrame);
    camera_.SetHome(initialFrame, outline_.position);
    camera_.SetFrame(initialFrame);
    camera_.SetPosition(outline_.position);
    return ERR_OK;
}

void OrientationRenderer::AimCamera(const CameraFrame& initialFrame)
{
    upVector_ = Scaled(initialFrame[2], kAxisSign[3]);
    viewDirection_ = Scaled(initialFrame[1], kAxisSign[1]);
    Vec3 right{};
    Vec3Cross(right, viewDirection_, upVector_);
    // Look at the model obliquely: 30 degrees sideways, then 15 degrees down.
    RotateVectorPair(right, viewDirection_, std::numbers::pi / 6.0);
    RotateVectorPair(upVector_, viewDirection_, std::numbers::pi / 12.0);
}

uint32_t OrientationRenderer::GetVectorC(Vector& centre) const
{
    centre = outline_.volumeCentre;
    return ERR_OK;
}

uint32_t OrientationRenderer::GetRanges(std::array<int32_t, 3>& minima, std::array<int32_t, 3>& maxima) const
{
    minima = outline_.ranges.minima;
    maxima = outline_.ranges.maxima;
    return ERR_OK;
}

uint32_t OrientationRenderer::SetOutputSize(int32_t width, int32_t height)
{
    if (width < 0 || height < 0 || width > ORIENTATION_IMAGE_SIDE || height > ORIENTATION_IMAGE_SIDE) {
        return ERR_OUT_OF_RANGE;
    }
    if (width == outputWidth_ && height == outputHeight_) {
        return ERR_OK;
    }
    outputWidth_ = width;
    outputHeight_ = height;
    const auto& extents = outline_.extents;
    const double largest = std::max({extents[0], extents[1], extents[2]});
    if (!(largest > 0.0) || !std::isfinite(largest)) {
        return ERR_ZERO_DIVISOR;
    }
    // An empty image still counts as one pixel, so the factor never becomes 0.
    const int32_t side = std::max({width, height, int32_t{1}});
    camera_.ChangeUnitFactor(side / largest);
    return ERR_OK;
}

uint32_t OrientationRenderer::SetPlaneCode(int16_t planeCode) { return camera_.SetPlaneCode(planeCode); }

uint32_t OrientationRenderer::SetPreset(int16_t preset)
{
    camera_.SetPreset(preset);
    return ERR_OK;
}

uint32_t OrientationRenderer::ResetCamera()
{
    camera_.Reset();
    return ERR_OK;
}

uint32_t OrientationRenderer::SaveFrames() { return ResetCamera(); }

uint32_t OrientationRenderer::SetFrames(const FrameVectors& frames, const Vector& vectorB, const Vector& vectorA)
{
    camera_.SetFrames(frames, vectorB, vectorA);
    return ERR_OK;
}

uint32_t OrientationRenderer::SetVectorsFromRecord(const ViewMatrix& firstMatrix, bool scannerFile)
{
    camera_.SetVectorsFromRecord(firstMatrix, scannerFile);
    return ERR_OK;
}

uint32_t OrientationRenderer::SetVectors(const FrameVectors& vectors)
{
    camera_.SetFrame(vectors);
    return ERR_OK;
}

uint32_t OrientationRenderer::GetVectors(FrameVectors& vectors) const
{
    vectors = camera_.Frame();
    return ERR_OK;
}

uint32_t OrientationRenderer::SetVectorA(const Vector& amounts)
{
    camera_.SetMoveAmounts(amounts);
    return ERR_OK;
}

uint32_t OrientationRenderer::GetVectorA(Vector& amounts) const
{
    amounts = camera_.MoveAmounts();
    return ERR_OK;
}

uint32_t OrientationRenderer::SetVectorB(const Vector& position)
{
    camera_.SetPosition(position);
    return ERR_OK;
}

uint32_t OrientationRenderer::GetVectorB(Vector& position) const
{
    position = camera_.Position();
    return ERR_OK;
}

uint32_t OrientationRenderer::MoveSlice(double pixelScale, double amount)
{
    return camera_.MoveSlice(pixelScale, amount);
}

uint32_t OrientationRenderer::Translate(int32_t first, int32_t second, double pixelScale)
{
    return camera_.Translate(first, second, pixelScale);
}

uint32_t OrientationRenderer::RotateAxis(int16_t axis, double degrees) { return camera_.RotateAxis(axis, degrees); }

}  // namespace quadrel
