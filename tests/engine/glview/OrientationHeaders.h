/*
 * Builds the raw byte block that a volume header is, starting from zeros so that a field no test
 * writes reads as 0. The acquisition builder starts from the Cartesian one and then overwrites its
 * grid flag, so both kinds write their extents in one place.
 */
#pragma once
// Volume headers for the orientation renderer's tests: a Cartesian box, or an
// acquisition of one geometry code with its counts, offsets and extents.

#include <cstdint>
#include <vector>

#include "engine/render/RendererHeaderFields.h"
#include "quadrel/msg3d.h"
#include "tests/support/ByteBlocks.h"

namespace quadrel::test {

inline std::vector<uint8_t> CartesianHeader(double nx, double ny, double nz)
{
    std::vector<uint8_t> header(SCAN_INFO_BLOCK_BYTES, 0);
    PutDouble(header, INFO_GRID_FLAG, 0.0);
    PutDouble(header, INFO_EXTENT_X, nx);
    PutDouble(header, INFO_EXTENT_Y, ny);
    PutDouble(header, INFO_EXTENT_Z, nz);
    return header;
}

struct AcquisitionFields {
    double geometryCode = 0.0;
    // BuildShellOutline refuses a line count of 0 with ERR_BAD_SIZE, so a test that wants a shell
    // has to set its counts itself; the extents below already have usable defaults.
    double lines = 0.0;
    double frames = 0.0;
    double samples = 0.0;
    double o1 = 0.0;
    double o2 = 0.0;
    double o3 = 0.0;
    double nx = 64.0;
    double ny = 64.0;
    double nz = 64.0;
};

inline std::vector<uint8_t> AcquisitionHeader(const AcquisitionFields& fields)
{
    std::vector<uint8_t> header = CartesianHeader(fields.nx, fields.ny, fields.nz);
    PutDouble(header, INFO_GRID_FLAG, 1.0);
    PutDouble(header, INFO_GEOMETRY_CODE, fields.geometryCode);
    PutDouble(header, INFO_LINE_COUNT, fields.lines);
    PutDouble(header, INFO_FRAME_COUNT, fields.frames);
    PutDouble(header, INFO_SAMPLES_PER_LINE, fields.samples);
    PutDouble(header, kHeaderRadius0, fields.o1);
    PutDouble(header, kHeaderRadius1, fields.o2);
    PutDouble(header, kHeaderSliceOffset, fields.o3);
    return header;
}

}  // namespace quadrel::test
