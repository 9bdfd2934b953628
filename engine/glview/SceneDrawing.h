#pragma once
// The primitives the VCT scenes draw with: a textured quadrilateral and a
// closed line loop, vertices rounded to single precision.

#include <array>

#include "engine/glview/GlApi.h"
#include "engine/glview/SceneTexture.h"
#include "engine/maths/VectorMath.h"

namespace quadrel {

// The grey of a face without an image.
inline constexpr float kImagelessGrey = 0.5f;

// Starts a frame in a known state: depth test less-or-equal with depth
// writes, texturing and line smoothing off, every colour channel written,
// polygons filled on both sides; colour and depth cleared (depth to 1.0).
void BeginSceneFrame(const GlApi& gl);
// One quad over corners with texture coordinates (0, 0), (1, 0), (1, 1),
// (0, 1) (r = 0), texture bound (texture 0 when it holds none). The current
// colour is the imageless grey; texturing in replace mode hides it.
void DrawTexturedQuad(const GlApi& gl, const SceneTexture& texture, const std::array<Vec3, 4>& corners);
// A closed line loop through the corners in the current colour.
void DrawLineLoop(const GlApi& gl, const std::array<Vec3, 4>& corners);

}  // namespace quadrel
