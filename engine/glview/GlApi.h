#pragma once
// The table through which the engine reaches OpenGL: every GL entry point it
// calls, resolved once by name through EGL, and the three operations on
// off-screen surfaces (create one with its own context, make one current,
// destroy one). Production code calls OpenGL only through this table, so the
// library defines no GL symbol of its own and tests can stand a recording
// table in its place.

#include <GL/gl.h>

#include <cstdint>
#include <optional>

namespace quadrel {

// Name of each GL entry point, without its "gl" prefix. The base list serves
// every view; the scene list adds what only the VCT scenes and the
// measurement view call (textures, lighting, matrix stack).
#define QUADREL_GL_ENTRIES(X)                                                                                 \
    X(Begin) X(BlendFunc) X(CallList) X(Clear) X(ClearColor) X(Color3f) X(Color4f) X(ColorMask) X(DepthFunc) \
    X(DepthMask) X(Disable) X(Enable) X(End) X(EndList) X(Finish) X(LoadIdentity) X(MatrixMode)              \
    X(MultMatrixd) X(NewList) X(Ortho) X(PixelStorei) X(PolygonMode) X(ReadPixels) X(ShadeModel)            \
    X(StencilFunc) X(StencilMask) X(StencilOp) X(Translated) X(Vertex3d) X(Viewport)

#define QUADREL_GL_SCENE_ENTRIES(X)                                                                           \
    X(BindTexture) X(ClearDepth) X(CullFace) X(DeleteTextures) X(FrontFace) X(GenTextures) X(GetError)        \
    X(Hint) X(LightModeli) X(Lightfv) X(Materialf) X(Materialfv) X(Normal3d) X(PointSize) X(PopMatrix)       \
    X(PushMatrix) X(Rotated) X(Scaled) X(TexCoord3d) X(TexEnvi) X(TexImage2D) X(TexParameteri)

struct GlApi {
    // A width x height surface with its own context, not yet current; null and
    // *result set to the failure code (1113) when it is refused.
    void* (*createSurface)(int32_t width, int32_t height, uint32_t* result);
    // Makes the surface's context current; null makes no context current.
    bool (*makeCurrent)(void* surface);
    void (*destroySurface)(void* surface);

#define QUADREL_GL_ENTRY_FIELD(name) decltype(&::gl##name) name;
    QUADREL_GL_ENTRIES(QUADREL_GL_ENTRY_FIELD)
    QUADREL_GL_SCENE_ENTRIES(QUADREL_GL_ENTRY_FIELD)
#undef QUADREL_GL_ENTRY_FIELD

    // Every entry of the scene list resolved. Without it the scene entries are
    // null: the orientation view still draws, the scenes refuse to attach.
    bool sceneEntries;
};

// Finds a GL entry point by its full name; null when there is none.
using GlProcedure = void (*)();
using GlProcLookup = GlProcedure (*)(const char* name);

// Resolves both lists through lookup, each all or nothing: empty when a base
// entry is missing; sceneEntries false (and every scene entry null) when a
// scene entry is.
[[nodiscard]] std::optional<GlApi> ResolveGlApi(GlProcLookup lookup);

// The table in use: the resolved production table, or the one a test
// installed. Null when a base entry point does not resolve.
[[nodiscard]] const GlApi* ActiveGlApi();

// Test hook: every later ActiveGlApi() answers api; null returns to the
// production table. Not exported from the library.
void InstallGlApiForTests(const GlApi* api);

}  // namespace quadrel
