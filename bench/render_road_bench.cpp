// The render pass of the viewer's multi-slice view through Msg3DPool, on a
// seeded 256^3 grey Cartesian volume held in the engine: 24 tiles of 128 x 128
// (ECM_EXECUTE plane A + ECM_GET_IMAGE each) against one 576 x 576 plane
// (execute plus read-back). The 24 tiles hold 393,216 pixels, the single plane
// 331,776, so both passes move about the same number of pixels. Goal: the tile
// pass at most 1.5x the single plane.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/BenchRatios.h"
#include "bench/EngineFixture.h"
#include "quadrel/msg3d.h"

namespace {

constexpr int32_t kSide = 256;
constexpr int32_t kTileSide = 128;
constexpr int32_t kTiles = 24;
constexpr int32_t kPlaneSide = 576;

using quadrel::bench::Send;

// The engine with the volume prepared as after a load (no smoothing).
struct RoadScene {
    quadrel::bench::GreyCube cube{kSide, 7};
    std::vector<uint8_t> image = std::vector<uint8_t>(size_t{kPlaneSide} * kPlaneSide);
    bool ready = cube.LoadIntoEngine();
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
    quadrel::bench::RatioReporter reporter;
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    reporter.PrintRatio("24 tiles of 128x128 / one 576x576 plane (goal <= 1.5)", "TilePass",
                        "SinglePlane");
    static_cast<void>(Send(ECM_RELEASE_ENGINE, 0));
    benchmark::Shutdown();
    return 0;
}
