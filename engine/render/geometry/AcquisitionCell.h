#pragma once
// The interpolation cell of a mapped point on the acquisition grid: reads any
// byte volume of the acquisition's layout at the base offset and weights a
// mapping policy produced, through the shared trilinear fetch (along the lines,
// then the samples, then the frames).

#include <cstddef>
#include <cstdint>

#include "engine/render/NumericsToolkit.h"
#include "engine/render/geometry/Geometry0Mapping.h"

namespace quadrel {

class AcquisitionCell {
public:
    AcquisitionCell(int32_t samplesPerLine, int32_t frameStride)
        : lineStep_(samplesPerLine), frameStride_(frameStride)
    {
    }

    // Trilinear fetch of lane `lane` from a byte volume of the acquisition layout.
    [[nodiscard]] int32_t Fetch(const uint8_t* volume, const MappedGroup4& group, size_t lane) const
    {
        const uint8_t* base = volume + group.offset[lane];
#if defined(__SSE2__)
        return TrilinearFetch4Lanes(base, lineStep_, frameStride_, group.lineWeight[lane],
                                    group.sampleWeight[lane], group.frameWeight[lane]);
#else
        return TrilinearFetch4(base, lineStep_, 1, frameStride_, group.lineWeight[lane],
                               group.sampleWeight[lane], group.frameWeight[lane]);
#endif
    }

protected:
    ptrdiff_t lineStep_;
    ptrdiff_t frameStride_;
};

}  // namespace quadrel
