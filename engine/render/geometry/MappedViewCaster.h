#pragma once
// The 3D view of a sample-map renderer: one ray per pixel of the render box, each
// a walk over its column of the volume sample map (entry ((y - y0) x width +
// (x - x0)) x depth + (z - z0)), with one mapped sample per flagged entry and no
// floating point on the way. Every composite is transmittance compositing from
// the pass's start transmittance; there is no opacity floor, sample threshold or
// preview stepping. Pixel (x, y) is written at y x image width + x of the two 3D
// images; the total modes rewrite their whole image after the pass.

#include <cstdint>

#include "engine/document/ParallelRows.h"
#include "engine/render/SampleMapEntry.h"
#include "engine/render/VolumeRendererBase.h"
#include "engine/render/geometry/MappedViewModes.h"

namespace quadrel {

// How the composite of mode 0 finds its start: from the first entry on, or by a
// coarse search four entries at a time that backs up three entries on a hit.
enum class MappedCompositeStart : uint8_t { EveryEntry, CoarseSearch };

struct MappedViewInputs {
    const SampleMapEntry* entries = nullptr;
    const uint8_t* grey = nullptr;
    const uint8_t* extra = nullptr;
    int32_t samplesPerLine = 0;
    int32_t frameStride = 0;
    // The box the map was built for, inside the 3D image.
    RenderBox box;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* primary = nullptr;
    uint8_t* companion = nullptr;
    const int32_t* opacity = nullptr;
    const uint8_t* primaryCurve = nullptr;
    const uint8_t* companionCurve = nullptr;
    int32_t startTransmittance = 1024;
};

// Renders `mode` into the two 3D images, view rows shared out by `rows`. 1; 1108
// with the images untouched when the totals or the attenuation table cannot be
// allocated.
[[nodiscard]] uint32_t RenderMappedRays(const MappedViewInputs& in, const MappedViewMode& mode,
                                        MappedCompositeStart compositeStart,
                                        const ParallelRows& rows);

}  // namespace quadrel
