#pragma once
// The grey channel of a grey-plus-colour renderer (data codes 51 and 52): the
// 3D render of the family's grey member alone, which the engine asks for with
// colour selector 60. Each renderer family implements it as a call of its grey
// member's RenderView, so the engine reaches it without knowing the class. A
// 51 or 52 renderer without it answers ERR_UNKNOWN_GEOMETRY for selector 60.
// Header only, so renderer classes need no engine code.

#include <cstdint>

namespace quadrel {

class GreyChannelRenderer {
public:
    GreyChannelRenderer() = default;
    virtual ~GreyChannelRenderer() = default;
    GreyChannelRenderer(const GreyChannelRenderer&) = delete;
    GreyChannelRenderer& operator=(const GreyChannelRenderer&) = delete;

    // Flags as VolumeRendererBase::RenderView (low 16 bits 0 preview, 1 full).
    [[nodiscard]] virtual uint32_t RenderGreyChannel(uint32_t flags) = 0;
};

}  // namespace quadrel
