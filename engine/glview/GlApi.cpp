/*
 * Builds the table of GL functions and surface operations and decides which table callers get.
 * ActiveGlApi prefers an installed table; otherwise it resolves the production one on first use
 * through ResolveGlApi and adds the three EGL callbacks. Surfaces cross the table as void
 * pointers, so a pointer made by one table's callbacks must go back to the same table.
 */
#include "engine/glview/GlApi.h"

#include <memory>
#include <optional>

#include "platform/EglOffscreen.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

const GlApi* gInstalledApi = nullptr;

void* CreateEglSurface(int32_t width, int32_t height, uint32_t* result)
{
    std::unique_ptr<EglOffscreen> surface;
    *result = EglOffscreen::Create(width, height, surface);
    // Ownership passes to the caller, which must hand the pointer to DestroyEglSurface in the end.
    return surface.release();
}

bool MakeEglSurfaceCurrent(void* surface)
{
    if (surface == nullptr) {
        return EglOffscreen::ReleaseCurrent();
    }
    return static_cast<const EglOffscreen*>(surface)->MakeCurrent();
}

void DestroyEglSurface(void* surface)
{
    const std::unique_ptr<EglOffscreen> owned(static_cast<EglOffscreen*>(surface));
}

template <typename Entry>
bool Resolve(GlProcLookup lookup, Entry& entry, const char* name)
{
    entry = reinterpret_cast<Entry>(lookup(name));
    return entry != nullptr;
}

std::optional<GlApi> ResolveProductionApi()
{
    std::optional<GlApi> api = ResolveGlApi(EglOffscreen::ProcAddress);
    if (api) {
        api->createSurface = CreateEglSurface;
        api->makeCurrent = MakeEglSurfaceCurrent;
        api->destroySurface = DestroyEglSurface;
    }
    return api;
}

}  // namespace

std::optional<GlApi> ResolveGlApi(GlProcLookup lookup)
{
    GlApi api{};
    bool resolved = true;
// Resolve stands before && so that one failed lookup does not stop the later ones from running.
#define QUADREL_GL_RESOLVE(name) resolved = Resolve(lookup, api.name, "gl" #name) && resolved;
    QUADREL_GL_ENTRIES(QUADREL_GL_RESOLVE)
    if (!resolved) {
        return std::nullopt;
    }
    QUADREL_GL_SCENE_ENTRIES(QUADREL_GL_RESOLVE)
#undef QUADREL_GL_RESOLVE
    api.sceneEntries = resolved;
    if (!resolved) {
#define QUADREL_GL_CLEAR(name) api.name = nullptr;
        QUADREL_GL_SCENE_ENTRIES(QUADREL_GL_CLEAR)
#undef QUADREL_GL_CLEAR
    }
    return api;
}

const GlApi* ActiveGlApi()
{
    if (gInstalledApi != nullptr) {
        return gInstalledApi;
    }
    // The resolution runs once, so a failure is kept too and later calls return null without
    // trying again.
    static const std::optional<GlApi> production = ResolveProductionApi();
    return production ? &*production : nullptr;
}

void InstallGlApiForTests(const GlApi* api) { gInstalledApi = api; }

}  // namespace quadrel
