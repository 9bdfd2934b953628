#pragma once
// Whether a header fits the voxels and angle tables a document holds: the
// one rule every use of a header's numbers asks first (the first preparation,
// the reload, the save). The renderers, the smoothing and the writer step
// through the buffers by the header's extents, counts, stride and voxel count
// and read one buffer per channel of its data code, so a header that does
// not fit is refused before any of them runs or anything is sized from it.

#include <cstdint>

#include "engine/document/InfoBlock.h"

namespace quadrel {

class VolumeDocument;

class VolumeFit {
public:
    // ERR_OK when `header` fits `document`'s voxels and tables:
    // - a grid flag of exactly 0.0 or 1.0, else ERR_BAD_GEOMETRY_KIND;
    // - extents, stride and voxel count that hold together (VoxelLayout),
    //   else ERR_BAD_SIZE;
    // - a data code of 50, 51 or 52, else ERR_BAD_RENDER_MODE;
    // - every buffer of the data code present (else ERR_NULL_OBJECT) and of
    //   exactly the voxel count, owned or as its caller guaranteed (else
    //   ERR_BAD_SIZE);
    // - for an acquisition grid, counts, stride and angle tables as
    //   CheckAcquisitionHeader asks.
    [[nodiscard]] static uint32_t Check(const ScanInfoBlock& header,
                                        const VolumeDocument& document);
};

}  // namespace quadrel
