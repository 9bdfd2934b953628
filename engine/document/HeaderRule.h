#pragma once
// The one rule of a volume header. What a load refuses, what a preparation
// and the renderer's set-up would refuse, and so what every road that takes,
// sets or writes a header refuses: the loads, ECM_SET_SCAN_INFO,
// ECM_SET_ANGLE_TABLE, ECM_IMPORT_VOLUME, every preparation, ECM_FILE_SAVE,
// ECM_FILE_EXPORT and the second engine's hand-over ask it before anything
// changes, and answer its code. So a file that loads can be prepared and
// shown, and a save or an export writes only such a file.

#include <cstdint>

#include "engine/document/HeaderParts.h"
#include "engine/document/InfoBlock.h"

namespace quadrel {

class VolumeDocument;

class HeaderRule {
public:
    // ERR_OK when `header` passes with `parts`; in this order:
    // - a grid flag of exactly 0.0 or 1.0, else ERR_BAD_GEOMETRY_KIND;
    // - extents (row length, rows, slices of the grid: +248/+256/+264 or
    //   +480/+472/+464), stride and voxel count that hold together as whole
    //   numbers (VoxelLayout), else ERR_BAD_SIZE;
    // - a data code of 50, 51 or 52, else ERR_BAD_RENDER_MODE;
    // - a row of the renderer table for grid, sampling word and geometry
    //   code, else its refusal (ERR_BAD_GEOMETRY_KIND, ERR_UNKNOWN_GEOMETRY);
    // - a geometry code (Cartesian grid) and a diagonal (+11152) that an
    //   int32 holds, as the renderer's set-up keeps them, else
    //   ERR_OUT_OF_RANGE;
    // - for an acquisition grid, AcquisitionHeaderCheck;
    // - in the whole scope, every voxel buffer of the data code held (else
    //   ERR_NULL_OBJECT) and of the header's voxel count (else ERR_BAD_SIZE).
    [[nodiscard]] static uint32_t Check(const ScanInfoBlock& header, const HeaderParts& parts,
                                        HeaderScope scope);

    // The angle tables and voxel buffers `document` holds.
    [[nodiscard]] static HeaderParts PartsOf(const VolumeDocument& document);
};

}  // namespace quadrel
