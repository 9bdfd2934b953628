/*
 * Builds raw header blocks by writing doubles at named offsets into a zeroed byte vector, so tests
 * can hand the renderer the same bytes a real volume would carry. The acquisition header is made
 * by extending the Cartesian one, and the volume list pairs such headers with the angle tables
 * that go with them. A failed vector comparison is reported without ending the test.
 */
#pragma once
// For the orientation renderer's tests: volume headers (a Cartesian box, or an
// acquisition of one geometry code with its counts, offsets and extents), a
// volume of each kind with its tables, and a vector comparison.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/document/RendererHeaderFields.h"
#include "engine/maths/VectorMath.h"
#include "quadrel/msg3d.h"
#include "tests/support/ByteBlocks.h"

namespace quadrel::test {

inline void ExpectVec(const Vec3& actual, const Vec3& expected, double tolerance = 1e-12)
{
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "coordinate " << i;
    }
}

inline std::vector<uint8_t> CartesianHeader(double nx, double ny, double nz)
{
    // The block starts zeroed, so a field not written here or by AcquisitionHeader reads as 0.
    std::vector<uint8_t> header(SCAN_INFO_BLOCK_BYTES, 0);
    PutDouble(header, INFO_GRID_FLAG, 0.0);
    PutDouble(header, INFO_EXTENT_X, nx);
    PutDouble(header, INFO_EXTENT_Y, ny);
    PutDouble(header, INFO_EXTENT_Z, nz);
    return header;
}

// Meant for designated initialisers: a test names the fields it cares about and the rest keep
// these defaults, such as a 64 x 64 x 64 extent.
struct AcquisitionFields {
    double geometryCode = 0.0;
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
    // The Cartesian header comes first because it writes grid flag 0; the next line must overwrite
    // that with 1.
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

// A volume of each kind the orientation view draws, with its angle tables.
struct OrientationVolume {
    const char* name;
    std::vector<uint8_t> header;
    std::vector<double> lines;
    std::vector<double> frames;

    // An empty table becomes a null pointer, not a pointer to no elements. The pointer stays valid
    // only while this volume lives and its vector is unchanged.
    [[nodiscard]] const double* LineTable() const { return lines.empty() ? nullptr : lines.data(); }
    [[nodiscard]] const double* FrameTable() const { return frames.empty() ? nullptr : frames.data(); }
};

inline std::vector<OrientationVolume> OrientationVolumes()
{
    // Where a table is given, its length equals the count in the header, for example 4 lines and 4
    // angles in Geometry2. Geometry2 and Geometry3 state 20 frames but have no frame table, so
    // FrameTable() is null for them.
    return {
        {"Cartesian", CartesianHeader(101, 51, 21), {}, {}},
        {"Geometry0",
         AcquisitionHeader({.geometryCode = 0, .lines = 3, .frames = 3, .samples = 40, .o2 = 10}),
         {-20, 0, 20},
         {-0.5, 0, 0.5}},
        {"Geometry1",
         AcquisitionHeader({.geometryCode = 1, .lines = 3, .frames = 3, .samples = 50, .o1 = 5, .o2 = 10}),
         {1.2, 1.55, 1.9},
         {-0.3, 0, 0.3}},
        {"Geometry2",
         AcquisitionHeader({.geometryCode = 2, .lines = 4, .frames = 20, .samples = 40, .o2 = 10, .ny = 20}),
         {1.0, 1.3, 1.8, 2.1},
         {}},
        {"Geometry3",
         AcquisitionHeader({.geometryCode = 3, .lines = 2, .frames = 20, .samples = 40, .o2 = 5, .ny = 30}),
         {-20, 20},
         {}},
    };
}

}  // namespace quadrel::test
