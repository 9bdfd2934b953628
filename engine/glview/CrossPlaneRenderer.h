#pragma once
// The cross-plane VCT scene: the three section planes as textured rectangles
// crossing at their current positions (plane 70 at z = -offset 2, plane 71 at
// x = offset 0, plane 72 at y = -offset 1), each with a coloured outline. A
// plane without an image is drawn grey.

#include "engine/glview/GlSceneBase.h"

namespace quadrel {

class CrossPlaneRenderer : public GlSceneBase {
public:
    CrossPlaneRenderer();

    // Clears, draws the three planes with depth test less-or-equal, then
    // their outlines (line smoothing on). ERR_OK; ERR_NULL_OBJECT without a
    // context.
    [[nodiscard]] uint32_t Render() override;
    // Texture of plane 70, 71 or 72 at the plane's projection size. ERR_OK;
    // ERR_NULL_OBJECT without a context or image; ERR_ALREADY_EXISTS before
    // the plane's projection.
    [[nodiscard]] uint32_t UploadPlaneTexture0(int16_t filter, const uint8_t* image, int32_t bits) override;
    [[nodiscard]] uint32_t UploadPlaneTexture1(int16_t filter, const uint8_t* image, int32_t bits) override;
    [[nodiscard]] uint32_t UploadPlaneTexture2(int16_t filter, const uint8_t* image, int32_t bits) override;

private:
    // The four corners of plane 70 + planeIndex in drawing order, moved by
    // shift along the plane's normal.
    [[nodiscard]] std::array<Vec3, 4> PlaneCorners(size_t planeIndex, double shift) const;
};

}  // namespace quadrel
