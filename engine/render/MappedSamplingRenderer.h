#pragma once
// What the engine asks of a renderer for a volume with precomputed sample
// maps (sampling word 41): the section planes filled straight from the plane
// sample maps and the 3D view rendered through the volume sample map. A
// renderer class offers it by deriving from this interface beside
// VolumeRendererBase; the engine's mapped renders answer ERR_BAD_INDEX for a
// renderer without it. Header only, so renderer classes need no engine code.

#include <cstdint>

namespace quadrel {

class MappedSamplingRenderer {
public:
    MappedSamplingRenderer() = default;
    virtual ~MappedSamplingRenderer() = default;
    MappedSamplingRenderer(const MappedSamplingRenderer&) = delete;
    MappedSamplingRenderer& operator=(const MappedSamplingRenderer&) = delete;

    // The grey image of plane 70, 71 or 72 from the plane's sample map.
    // ERR_ALREADY_EXISTS when the map was built for another image size.
    [[nodiscard]] virtual uint32_t RenderMappedPlaneA() = 0;
    [[nodiscard]] virtual uint32_t RenderMappedPlaneB() = 0;
    [[nodiscard]] virtual uint32_t RenderMappedPlaneC() = 0;
    // The 3D view in the current render mode, always in full quality: `flags`
    // belongs to the common signature of the 3D renders and is not read.
    // ERR_BAD_INDEX for a mode outside the class's set; ERR_ALREADY_EXISTS when
    // the volume map was built for another render box.
    [[nodiscard]] virtual uint32_t RenderMappedView(uint32_t flags) = 0;
};

}  // namespace quadrel
