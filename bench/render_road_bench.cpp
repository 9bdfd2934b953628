// The render pass of the viewer's multi-slice view through Msg3DPool, on a
// seeded 256^3 grey Cartesian volume held in the engine: 24 tiles of 128 x 128
// (ECM_EXECUTE plane A + ECM_GET_IMAGE each) against one 576 x 576 plane
// (execute plus read-back). The 24 tiles hold 393,216 pixels, the single plane
// 331,776, so both passes move about the same number of pixels. Goal: the tile
// pass at most 1.5x the single plane.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRatios.h"
#include "quadrel/msg3d.h"

namespace {

constexpr int32_t kSide = 256;
constexpr int32_t kTileSide = 128;
constexpr int32_t kTiles = 24;
constexpr int32_t kPlaneSide = 576;

uint32_t Send(uint32_t msg, uint32_t cmd, int32_t p0 = 0, int32_t p1 = 0, void* ptr = nullptr,
              void* replyPtr = nullptr)
{
    Msg3DRequest request{msg, cmd, p0, p1, 0, ptr};
    Msg3DReply reply{0, 0, 0, 0, 0, replyPtr};
    return Msg3DPool(&request, &reply);
}

void PutDouble(std::vector<uint8_t>& block, size_t offset, double value)
{
    std::memcpy(block.data() + offset, &value, sizeof value);
}

// The engine with the volume prepared as after a load (no smoothing).
struct RoadScene {
    std::vector<uint8_t> header = std::vector<uint8_t>(SCAN_INFO_BLOCK_BYTES, 0);
    std::vector<uint8_t> voxels = std::vector<uint8_t>(size_t{kSide} * kSide * kSide);
    std::vector<uint8_t> image = std::vector<uint8_t>(size_t{kPlaneSide} * kPlaneSide);
    bool ready = false;

    RoadScene()
    {
        std::mt19937 generator(7);
        for (uint8_t& voxel : voxels) {
            voxel = static_cast<uint8_t>(generator() >> 24);
        }
        PutDouble(header, INFO_GRID_FLAG, 0.0);
        PutDouble(header, INFO_SAMPLING_KIND, SAMPLING_MAPPED_EACH);
        PutDouble(header, INFO_DATA_CODE, DATA_CODE_GREY);
        for (const size_t extent : {INFO_EXTENT_X, INFO_EXTENT_Y, INFO_EXTENT_Z}) {
            PutDouble(header, extent, kSide);
        }
        PutDouble(header, INFO_SLICE_BYTES, double{kSide} * kSide);
        PutDouble(header, INFO_VOXEL_COUNT, double{kSide} * kSide * kSide);
        ready = Send(ECM_CREATE_ENGINE, 0) == ERR_OK &&
                Send(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, header.data()) == ERR_OK &&
                Send(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, 0, voxels.data()) == ERR_OK &&
                Send(ECM_PREPARE_RENDER, ECC_PREPARE_AFTER_LOAD) == ERR_OK;
    }
};

RoadScene& TheScene()
{
    static RoadScene scene;
    return scene;
}

void TilePass(benchmark::State& state)
{
    RoadScene& scene = TheScene();
    if (!scene.ready || Send(ECM_SET_VIEW_SIZE, ECC_PLANE_A, kTileSide, kTileSide) != ERR_OK) {
        state.SkipWithError("engine not prepared");
        return;
    }
    for (auto _ : state) {
        for (int32_t tile = 0; tile < kTiles; ++tile) {
            benchmark::DoNotOptimize(Send(ECM_EXECUTE, ECC_EXECUTE_A, tile));
            benchmark::DoNotOptimize(
                Send(ECM_GET_IMAGE, ECC_IMAGE_A, 0, 0, nullptr, scene.image.data()));
        }
    }
}
BENCHMARK(TilePass)->Unit(benchmark::kMillisecond);

void SinglePlane(benchmark::State& state)
{
    RoadScene& scene = TheScene();
    if (!scene.ready || Send(ECM_SET_VIEW_SIZE, ECC_PLANE_A, kPlaneSide, kPlaneSide) != ERR_OK) {
        state.SkipWithError("engine not prepared");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Send(ECM_EXECUTE, ECC_EXECUTE_A, 0));
        benchmark::DoNotOptimize(
            Send(ECM_GET_IMAGE, ECC_IMAGE_A, 0, 0, nullptr, scene.image.data()));
    }
}
BENCHMARK(SinglePlane)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    quadrel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("24 tiles of 128x128 / one 576x576 plane (goal <= 1.5)", "TilePass",
                        "SinglePlane");
    static_cast<void>(Send(ECM_RELEASE_ENGINE, 0));
    benchmark::Shutdown();
    return 0;
}
