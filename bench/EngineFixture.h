#pragma once
// Engine set-up shared by the benchmarks that go through Msg3DPool: one call
// with zeroed reply words, and a seeded grey Cartesian cube handed to the
// engine and prepared as after a file load.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "quadrel/msg3d.h"

namespace quadrel::bench {

inline uint32_t Send(uint32_t msg, uint32_t cmd, int32_t p0 = 0, int32_t p1 = 0,
                     void* ptr = nullptr, void* replyPtr = nullptr)
{
    Msg3DRequest request{msg, cmd, p0, p1, 0, ptr};
    Msg3DReply reply{0, 0, 0, 0, 0, replyPtr};
    return Msg3DPool(&request, &reply);
}

inline void PutDouble(std::vector<uint8_t>& block, size_t offset, double value)
{
    std::memcpy(block.data() + offset, &value, sizeof value);
}

// A grey Cartesian cube of side^3 voxels of seeded noise. The engine keeps
// pointing at the voxels, so the cube must outlive the benchmarks.
struct GreyCube {
    GreyCube(int32_t side, uint32_t seed)
        : header(SCAN_INFO_BLOCK_BYTES, 0), voxels(size_t(side) * size_t(side) * size_t(side))
    {
        std::mt19937 generator(seed);
        for (uint8_t& voxel : voxels) {
            voxel = static_cast<uint8_t>(generator() >> 24);
        }
        PutDouble(header, INFO_GRID_FLAG, 0.0);
        PutDouble(header, INFO_SAMPLING_KIND, SAMPLING_MAPPED_EACH);
        PutDouble(header, INFO_DATA_CODE, DATA_CODE_GREY);
        for (const size_t extent : {INFO_EXTENT_X, INFO_EXTENT_Y, INFO_EXTENT_Z}) {
            PutDouble(header, extent, side);
        }
        PutDouble(header, INFO_SLICE_BYTES, double(side) * side);
        PutDouble(header, INFO_VOXEL_COUNT, double(side) * side * side);
    }

    // Creates the engine, hands it the cube and prepares it as after a load
    // (no smoothing); false when any step fails.
    bool LoadIntoEngine()
    {
        return Send(ECM_CREATE_ENGINE, 0) == ERR_OK &&
               Send(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, header.data()) == ERR_OK &&
               Send(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, 0, voxels.data()) == ERR_OK &&
               Send(ECM_PREPARE_RENDER, ECC_PREPARE_AFTER_LOAD) == ERR_OK;
    }

    std::vector<uint8_t> header;
    std::vector<uint8_t> voxels;
};

}  // namespace quadrel::bench
