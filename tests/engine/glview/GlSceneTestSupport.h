#pragma once
// Headers for the VCT scene tests: a ScanInfoBlock with a grid flag and the
// three Cartesian extents the scenes read.

#include "engine/document/InfoBlock.h"
#include "quadrel/msg3d.h"

namespace quadrel::test {

[[nodiscard]] inline ScanInfoBlock SceneHeader(double gridFlag, double nx, double ny, double nz)
{
    ScanInfoBlock header;
    header.WriteDouble(INFO_GRID_FLAG, gridFlag);
    header.WriteDouble(INFO_EXTENT_X, nx);
    header.WriteDouble(INFO_EXTENT_Y, ny);
    header.WriteDouble(INFO_EXTENT_Z, nz);
    return header;
}

}  // namespace quadrel::test
