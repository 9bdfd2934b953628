#pragma once
// The one table of header changes that every road of a volume header is held
// to: each row changes one field of a sound volume's header, and every road
// (a load of the changed file, ECM_SET_SCAN_INFO, ECM_IMPORT_VOLUME, the
// first preparation, the reload, the save, and Msg2DPool's ICM_SET_SCAN_INFO
// and ICM_FILE_SAVE) either refuses it with the row's code or takes it and
// shows the volume. The engine's road test and the virtual scan's run the
// same rows.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "engine/document/RendererHeaderFields.h"
#include "quadrel/msg3d.h"

namespace quadrel::test {

// The volume a row changes: a Cartesian grid or acquisition geometry 0-4.
inline constexpr int32_t kCartesianVolume = -1;

struct HeaderTableRow {
    const char* Name;
    int32_t Volume;
    size_t Offset;
    double (*Apply)(double);
    // ERR_OK: shown on every road; otherwise the code of every road.
    uint32_t Result;
};

inline constexpr double kTwoTo31Less1 = 2147483647.0;

inline constexpr std::array<HeaderTableRow, 60> kHeaderTableRows{{
    // The sound volumes themselves.
    {"Cartesian, as written", kCartesianVolume, INFO_DATA_CODE, [](double v) { return v; }, ERR_OK},
    {"geometry 0, as written", 0, INFO_DATA_CODE, [](double v) { return v; }, ERR_OK},
    {"geometry 1, as written", 1, INFO_DATA_CODE, [](double v) { return v; }, ERR_OK},
    {"geometry 2, as written", 2, INFO_DATA_CODE, [](double v) { return v; }, ERR_OK},
    {"geometry 3, as written", 3, INFO_DATA_CODE, [](double v) { return v; }, ERR_OK},
    {"geometry 4, as written", 4, INFO_DATA_CODE, [](double v) { return v; }, ERR_OK},

    // Stored files whose radii are small negative offsets, and a geometry-1
    // file whose line radius is 9,000 voxels: they showed the volume, and
    // they still load and show it.
    {"geometry 0, first radius -2", 0, kHeaderRadius0, [](double) { return -2.0; }, ERR_OK},
    {"geometry 0, first radius -3", 0, kHeaderRadius0, [](double) { return -3.0; }, ERR_OK},
    {"geometry 0, second radius -2", 0, kHeaderRadius1, [](double) { return -2.0; }, ERR_OK},
    {"geometry 0, second radius -3", 0, kHeaderRadius1, [](double) { return -3.0; }, ERR_OK},
    {"geometry 1, first radius -2", 1, kHeaderRadius0, [](double) { return -2.0; }, ERR_OK},
    {"geometry 1, first radius -3", 1, kHeaderRadius0, [](double) { return -3.0; }, ERR_OK},
    {"geometry 1, second radius -2", 1, kHeaderRadius1, [](double) { return -2.0; }, ERR_OK},
    {"geometry 1, second radius -3", 1, kHeaderRadius1, [](double) { return -3.0; }, ERR_OK},
    {"geometry 2, first radius -2", 2, kHeaderRadius0, [](double) { return -2.0; }, ERR_OK},
    {"geometry 2, first radius -3", 2, kHeaderRadius0, [](double) { return -3.0; }, ERR_OK},
    {"geometry 2, second radius -2", 2, kHeaderRadius1, [](double) { return -2.0; }, ERR_OK},
    {"geometry 2, second radius -3", 2, kHeaderRadius1, [](double) { return -3.0; }, ERR_OK},
    {"geometry 3, first radius -2", 3, kHeaderRadius0, [](double) { return -2.0; }, ERR_OK},
    {"geometry 3, first radius -3", 3, kHeaderRadius0, [](double) { return -3.0; }, ERR_OK},
    {"geometry 3, second radius -2", 3, kHeaderRadius1, [](double) { return -2.0; }, ERR_OK},
    {"geometry 3, second radius -3", 3, kHeaderRadius1, [](double) { return -3.0; }, ERR_OK},
    {"geometry 1, second radius 9,000", 1, kHeaderRadius1, [](double) { return 9000.0; }, ERR_OK},

    // Radii a single-precision depth cannot hold to a sixteenth of a voxel,
    // and no radius at all.
    {"geometry 1, second radius 1e9", 1, kHeaderRadius1, [](double) { return 1e9; }, ERR_BAD_SIZE},
    {"geometry 1, second radius 2^31 - 1", 1, kHeaderRadius1, [](double) { return kTwoTo31Less1; },
     ERR_BAD_SIZE},
    {"geometry 1, first radius -2^31", 1, kHeaderRadius0, [](double) { return -2147483648.0; },
     ERR_BAD_SIZE},
    {"geometry 2, second radius 2^20", 2, kHeaderRadius1, [](double) { return 1048576.0; },
     ERR_BAD_SIZE},
    {"geometry 0, first radius -2^20", 0, kHeaderRadius0, [](double) { return -1048576.0; },
     ERR_BAD_SIZE},
    {"geometry 1, second radius NaN", 1, kHeaderRadius1,
     [](double) { return std::numeric_limits<double>::quiet_NaN(); }, ERR_BAD_SIZE},
    {"geometry 3, first radius infinite", 3, kHeaderRadius0,
     [](double) { return std::numeric_limits<double>::infinity(); }, ERR_BAD_SIZE},

    // Geometry codes and sampling words outside the renderer table.
    {"geometry 1 as geometry 5", 1, INFO_GEOMETRY_CODE, [](double) { return 5.0; },
     ERR_UNKNOWN_GEOMETRY},
    {"geometry 1 as geometry -1", 1, INFO_GEOMETRY_CODE, [](double) { return -1.0; },
     ERR_UNKNOWN_GEOMETRY},
    {"geometry 1 as geometry NaN", 1, INFO_GEOMETRY_CODE,
     [](double) { return std::numeric_limits<double>::quiet_NaN(); }, ERR_UNKNOWN_GEOMETRY},
    {"geometry 2 with sample maps (sampling 41)", 2, INFO_SAMPLING_KIND,
     [](double) { return 41.0; }, ERR_UNKNOWN_GEOMETRY},
    {"geometry 1 with sampling 42", 1, INFO_SAMPLING_KIND, [](double) { return 42.0; },
     ERR_BAD_GEOMETRY_KIND},
    {"geometry 0 with sampling 39", 0, INFO_SAMPLING_KIND, [](double) { return 39.0; },
     ERR_BAD_GEOMETRY_KIND},
    {"Cartesian with sampling 42 (any is taken)", kCartesianVolume, INFO_SAMPLING_KIND,
     [](double) { return 42.0; }, ERR_OK},
    {"Cartesian geometry code NaN", kCartesianVolume, INFO_GEOMETRY_CODE,
     [](double) { return std::numeric_limits<double>::quiet_NaN(); }, ERR_OUT_OF_RANGE},
    {"Cartesian data code 53", kCartesianVolume, INFO_DATA_CODE, [](double) { return 53.0; },
     ERR_BAD_RENDER_MODE},
    {"geometry 1 data code 49", 1, INFO_DATA_CODE, [](double) { return 49.0; },
     ERR_BAD_RENDER_MODE},
    {"grid flag 0.5", 1, INFO_GRID_FLAG, [](double) { return 0.5; }, ERR_BAD_GEOMETRY_KIND},

    // Cartesian extents of an acquisition grid: the renderer's dimensions.
    {"geometry 1, extent X 0", 1, INFO_EXTENT_X, [](double) { return 0.0; }, ERR_BAD_SIZE},
    {"geometry 1, extent Y 0", 1, INFO_EXTENT_Y, [](double) { return 0.0; }, ERR_BAD_SIZE},
    {"geometry 1, extent Z 0", 1, INFO_EXTENT_Z, [](double) { return 0.0; }, ERR_BAD_SIZE},
    {"geometry 1, extent X -1", 1, INFO_EXTENT_X, [](double) { return -1.0; }, ERR_BAD_SIZE},
    {"geometry 3, extent Y -1", 3, INFO_EXTENT_Y, [](double) { return -1.0; }, ERR_BAD_SIZE},
    {"geometry 0, extent Z -1", 0, INFO_EXTENT_Z, [](double) { return -1.0; }, ERR_BAD_SIZE},
    {"geometry 1, extent X x 1000", 1, INFO_EXTENT_X, [](double v) { return v * 1000.0; },
     ERR_BAD_SIZE},

    // The slice offset whose z range leaves int32, and a diagonal no int32
    // holds.
    {"geometry 1, slice offset -2^31", 1, kHeaderSliceOffset, [](double) { return -2147483648.0; },
     ERR_BAD_SIZE},
    {"geometry 1, diagonal NaN", 1, kHeaderAcquisitionCode,
     [](double) { return std::numeric_limits<double>::quiet_NaN(); }, ERR_OUT_OF_RANGE},
    {"Cartesian, diagonal 1e10", kCartesianVolume, kHeaderAcquisitionCode,
     [](double) { return 1e10; }, ERR_OUT_OF_RANGE},

    // Sizes against the voxels and angle tables.
    {"Cartesian, voxel count + 1", kCartesianVolume, INFO_VOXEL_COUNT,
     [](double v) { return v + 1.0; }, ERR_BAD_SIZE},
    {"Cartesian, extent Z + 1", kCartesianVolume, INFO_EXTENT_Z, [](double v) { return v + 1.0; },
     ERR_BAD_SIZE},
    {"geometry 1, frame count + 1", 1, INFO_FRAME_COUNT, [](double v) { return v + 1.0; },
     ERR_BAD_SIZE},
    {"geometry 1, voxel count + 1", 1, INFO_VOXEL_COUNT, [](double v) { return v + 1.0; },
     ERR_BAD_SIZE},
    {"geometry 1, line count - 1 (a smaller scan)", 1, INFO_LINE_COUNT,
     [](double v) { return v - 1.0; }, ERR_OK},
    {"geometry 2, line count x 2", 2, INFO_LINE_COUNT, [](double v) { return v * 2.0; },
     ERR_BAD_SIZE},
    {"geometry 4, stride - 1", 4, INFO_SLICE_BYTES, [](double v) { return v - 1.0; }, ERR_BAD_SIZE},
    {"geometry 0, samples per line 2,048", 0, INFO_SAMPLES_PER_LINE, [](double) { return 2048.0; },
     ERR_BAD_SIZE},
    {"geometry 3, voxel count NaN", 3, INFO_VOXEL_COUNT,
     [](double) { return std::numeric_limits<double>::quiet_NaN(); }, ERR_BAD_SIZE},
}};

}  // namespace quadrel::test
