#pragma once
// The cube-face VCT scene: the six faces of a cube of half-size 1.5, each
// pair moved inwards by its axis offset, each face textured and outlined in
// its axis colour. Plane 70's image goes to both faces of axis 2, plane 71's
// to both faces of axis 0, plane 72's to both faces of axis 1, uploaded as
// the cross-plane scene uploads them; a face without an image is grey.

#include "engine/glview/GlSceneBase.h"

namespace quadrel {

class CubeFaceRenderer : public GlSceneBase {
public:
    // Textures in face order: axis 2 positive, axis 2 negative, axis 0
    // positive, axis 0 negative, axis 1 positive, axis 1 negative.
    CubeFaceRenderer();

    // Clears, draws the six faces with depth test less-or-equal, then their
    // outlines. ERR_OK; ERR_NULL_OBJECT without a context.
    [[nodiscard]] uint32_t Render() override;
    // Both faces of the plane's axis; results as the cross-plane scene's.
    [[nodiscard]] uint32_t UploadPlaneTexture0(int16_t filter, const uint8_t* image, int32_t bits) override;
    [[nodiscard]] uint32_t UploadPlaneTexture1(int16_t filter, const uint8_t* image, int32_t bits) override;
    [[nodiscard]] uint32_t UploadPlaneTexture2(int16_t filter, const uint8_t* image, int32_t bits) override;

private:
    // Corners of face 0-5 (texture order) in drawing order.
    [[nodiscard]] std::array<Vec3, 4> FaceCorners(size_t face) const;
};

}  // namespace quadrel
