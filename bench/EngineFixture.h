#pragma once
// Engine set-up shared by the benchmarks that go through Msg3DPool: one call
// with zeroed reply words, and a seeded grey Cartesian cube handed to the
// engine and prepared as after a file load. Inline, so that each call binds
// to the entry its benchmark links: the engine library, or the static entry
// target of a benchmark that also calls the engine objects directly.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench/FixtureBytes.h"
#include "quadrel/msg3d.h"

namespace quadrel::bench {

inline uint32_t Send(uint32_t msg, uint32_t cmd, int32_t p0 = 0, int32_t p1 = 0,
                     void* ptr = nullptr, void* replyPtr = nullptr)
{
    Msg3DRequest request{msg, cmd, p0, p1, 0, ptr};
    Msg3DReply reply{0, 0, 0, 0, 0, replyPtr};
    return Msg3DPool(&request, &reply);
}

// A grey Cartesian cube of side^3 voxels of seeded noise. The engine keeps
// pointing at the voxels, so the cube must outlive the benchmarks.
struct GreyCube {
    GreyCube(int32_t side, uint32_t seed)
        : header(CartesianHeader(side, DATA_CODE_GREY)),
          voxels(NoiseBytes(size_t(side) * size_t(side) * size_t(side), seed))
    {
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
