#pragma once
// The orientation view's two display lists: the shell model (list 1) built
// from the vertex grid, and the section plane (list 3) as one black square
// large enough to cut through the whole shell.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/glview/GlApi.h"
#include "engine/glview/OrientationCamera.h"
#include "engine/maths/VectorMath.h"

namespace quadrel {

inline constexpr GLuint kModelList = 1;
inline constexpr GLuint kPlaneList = 3;

// The shell colours (r, g, b, a): edges, inner surface, outer surface, the
// walls at the first and last column and row, and the section plane.
using ShellColour = std::array<float, 4>;
inline constexpr std::array<ShellColour, 8> kShellColours = {{
    {0.1166f, 0.8195f, 0.8756f, 0.3f},
    {0.106f, 0.745f, 0.796f, 0.25f},
    {0.053f, 0.3725f, 0.398f, 0.25f},
    {0.0636f, 0.447f, 0.4776f, 0.25f},
    {0.0954f, 0.6705f, 0.7164f, 0.25f},
    {0.0848f, 0.596f, 0.6368f, 0.25f},
    {0.0742f, 0.5215f, 0.5572f, 0.25f},
    {0.0f, 0.0f, 0.0f, 0.8f},
}};

// The four corners of the drawn section plane: a square about the plane's
// centre with half-side the larger of its two extents, or 20 x radius when
// that is not larger.
[[nodiscard]] std::array<Vec3, 4> SectionPlaneCorners(const SectionPlane& plane, double radius);

// Compiles list 1 from a grid of rows x (columns inner, then columns outer) points.
void BuildModelList(const GlApi& gl, const std::vector<Vec3>& vertices, int32_t columns, int32_t rows);
// Compiles list 3: the plane's square in colour 7, or an empty list without a plane.
void BuildPlaneList(const GlApi& gl, const std::optional<SectionPlane>& plane, double radius);

}  // namespace quadrel
