// The orientation picture through Msg3DPool on llvmpipe (surfaceless EGL, no
// display), on a seeded 256^3 grey Cartesian volume held in the engine:
// ECM_EXECUTE 0x150 + ECM_GET_IMAGE 0x60 at 576 x 576 against the least any
// 576 x 576 GL picture costs, a clear and read-back of a bare off-screen
// context. Goal: at most 5x. Also reported: ECM_ORIENTATION_RENDER alone (it
// makes a new context each time) and the read-back against a memcpy of its
// bytes. Every run skips when no EGL driver is present.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/BenchRatios.h"
#include "bench/EngineFixture.h"
#include "bench/GlBaseline.h"
#include "engine/glview/GlContext.h"
#include "quadrel/msg3d.h"

namespace {

constexpr int32_t kVolumeSide = 256;
constexpr int32_t kImageSide = ORIENTATION_IMAGE_SIDE;
constexpr size_t kImageBytes = size_t{kImageSide} * kImageSide * 3;

using quadrel::bench::Send;

// The engine with the volume prepared as after a load, the orientation view
// rendered at 576 x 576 and drawn once, so that llvmpipe's first-draw shader
// compilation stays out of the timed frames.
struct OrientationScene {
    quadrel::bench::GreyCube cube{kVolumeSide, 7};
    std::vector<uint8_t> image = std::vector<uint8_t>(kImageBytes);
    bool ready =
        cube.LoadIntoEngine() && Send(ECM_RESET_VIEW, 0, VIEW3D_MODE_NORMAL) == ERR_OK &&
        Send(ECM_ORIENTATION_SET_SIZE, 0, kImageSide, kImageSide) == ERR_OK &&
        Send(ECM_ORIENTATION_RENDER, 0) == ERR_OK &&
        Send(ECM_EXECUTE, ECC_EXECUTE_ORIENTATION) == ERR_OK &&
        Send(ECM_GET_IMAGE, ECC_IMAGE_ORIENTATION, 0, 0, nullptr, image.data()) == ERR_OK;
};

OrientationScene& TheScene()
{
    static OrientationScene scene;
    return scene;
}

void OrientationFrame(benchmark::State& state)
{
    OrientationScene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("orientation view not rendered (no EGL driver?)");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Send(ECM_EXECUTE, ECC_EXECUTE_ORIENTATION));
        benchmark::DoNotOptimize(
            Send(ECM_GET_IMAGE, ECC_IMAGE_ORIENTATION, 0, 0, nullptr, scene.image.data()));
    }
}
BENCHMARK(OrientationFrame)->Unit(benchmark::kMillisecond);

void OrientationRender(benchmark::State& state)
{
    if (!TheScene().ready) {
        state.SkipWithError("orientation view not rendered (no EGL driver?)");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Send(ECM_ORIENTATION_RENDER, 0));
    }
}
BENCHMARK(OrientationRender)->Unit(benchmark::kMillisecond);

using quadrel::bench::FirstClearAndRead;

void ClearAndReadPixels(benchmark::State& state) { quadrel::bench::ClearAndReadLoop(state, kImageSide); }
BENCHMARK(ClearAndReadPixels)->Unit(benchmark::kMillisecond);

void ReadPixels(benchmark::State& state)
{
    quadrel::GlContext context;
    std::vector<uint8_t> image(kImageBytes);
    if (!FirstClearAndRead(state, context, kImageSide, image)) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(context.ReadPixels(image.data()));
    }
}
BENCHMARK(ReadPixels)->Unit(benchmark::kMillisecond);

void MemcpyImage(benchmark::State& state)
{
    const std::vector<uint8_t> source(kImageBytes, 0x5a);
    std::vector<uint8_t> image(kImageBytes);
    for (auto _ : state) {
        std::memcpy(image.data(), source.data(), kImageBytes);
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MemcpyImage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    quadrel::bench::UseSoftwareRasteriser();
    quadrel::bench::RatioReporter reporter;
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    reporter.PrintRatio("orientation execute + image / clear + read-back (goal <= 5)",
                        "OrientationFrame", "ClearAndReadPixels");
    reporter.PrintRatio("ECM_ORIENTATION_RENDER alone / clear + read-back", "OrientationRender",
                        "ClearAndReadPixels");
    reporter.PrintRatio("read-back / memcpy of its bytes", "ReadPixels", "MemcpyImage");
    static_cast<void>(Send(ECM_RELEASE_ENGINE, 0));
    benchmark::Shutdown();
    return 0;
}
