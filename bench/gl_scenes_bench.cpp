// The engine's VCT scene through Msg3DPool on llvmpipe (surfaceless EGL, no
// display): the cross-plane scene at 576 x 576 with three 512 x 512 plane
// textures, turned so every plane shows, ECM_EXECUTE 0x100 + ECM_GET_IMAGE
// 0x50 against the least any 576 x 576 GL picture costs, a clear and
// read-back of a bare off-screen context. Goal: at most 3x. Also reported:
// the three 512 x 512 uploads (ECM_GL_UPLOAD_PLANE_TEXTURE) against a memcpy
// of their bytes. The measurement scene, with no engine: a measured 30 x 40
// mesh at 576 x 576, ECM_EXECUTE 0x101 + ECM_GET_IMAGE 0x10070 in display
// modes 1 (lit surface) and 2 (cut-away), against the same baseline. Goal: at
// most 5x. Every run skips when no EGL driver is present.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/BenchRatios.h"
#include "bench/EngineFixture.h"
#include "bench/FixtureBytes.h"
#include "bench/GlBaseline.h"
#include "quadrel/msg3d.h"

namespace {

constexpr int32_t kImageSide = GL_SCENE_IMAGE_MAX_SIDE;
constexpr size_t kImageBytes = size_t{kImageSide} * kImageSide * 3;
constexpr int32_t kPlaneSide = 512;
constexpr size_t kPlaneBytes = size_t{kPlaneSide} * kPlaneSide * 3;
constexpr std::array<uint32_t, 3> kPlaneSubCodes{ECC_PLANE_A, ECC_PLANE_B, ECC_PLANE_C};

using quadrel::bench::Send;

bool UploadPlanes(std::array<std::vector<uint8_t>, 3>& planes)
{
    bool uploaded = true;
    for (size_t plane = 0; plane < 3; ++plane) {
        uploaded = Send(ECM_GL_UPLOAD_PLANE_TEXTURE, kPlaneSubCodes[plane], 1, 0, planes[plane].data()) == ERR_OK &&
                   uploaded;
    }
    return uploaded;
}

// A prepared engine with its cross-plane scene at 576 x 576, three 512 x 512
// planes uploaded, turned about two axes and drawn once, so that llvmpipe's
// first-draw shader compilation stays out of the timed frames.
struct CrossScene {
    quadrel::bench::GreyCube cube{64, 11};
    std::array<std::vector<uint8_t>, 3> planes{quadrel::bench::NoiseBytes(kPlaneBytes, 1),
                                               quadrel::bench::NoiseBytes(kPlaneBytes, 2),
                                               quadrel::bench::NoiseBytes(kPlaneBytes, 3)};
    std::vector<uint8_t> image = std::vector<uint8_t>(kImageBytes);
    bool ready = Build();

    bool Build()
    {
        if (!cube.LoadIntoEngine() || Send(ECM_SET_VCT_MODE, ECC_VCT_CROSS) != ERR_OK ||
            Send(ECM_GL_CREATE_CONTEXT, ECC_GL_DIB, kImageSide, kImageSide) != ERR_OK) {
            return false;
        }
        for (const uint32_t plane : kPlaneSubCodes) {
            if (Send(ECM_GL_SET_PROJECTION, plane, kPlaneSide, kPlaneSide) != ERR_OK) {
                return false;
            }
        }
        return UploadPlanes(planes) && Send(ECM_GL_ROTATE, ECC_AXIS_X, 35) == ERR_OK &&
               Send(ECM_GL_ROTATE, ECC_AXIS_Y, 35) == ERR_OK &&
               Send(ECM_EXECUTE, ECC_EXECUTE_GL_SCENE) == ERR_OK &&
               Send(ECM_GET_IMAGE, ECC_IMAGE_GL_SCENE, 0, 0, nullptr, image.data()) == ERR_OK;
    }
};

CrossScene& TheScene()
{
    static CrossScene scene;
    return scene;
}

void GlSceneFrame(benchmark::State& state)
{
    CrossScene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("GL scene not built (no EGL driver?)");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Send(ECM_EXECUTE, ECC_EXECUTE_GL_SCENE));
        benchmark::DoNotOptimize(Send(ECM_GET_IMAGE, ECC_IMAGE_GL_SCENE, 0, 0, nullptr, scene.image.data()));
    }
}
BENCHMARK(GlSceneFrame)->Unit(benchmark::kMillisecond);

void PlaneUploads(benchmark::State& state)
{
    CrossScene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("GL scene not built (no EGL driver?)");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(UploadPlanes(scene.planes));
    }
}
BENCHMARK(PlaneUploads)->Unit(benchmark::kMillisecond);

// The measurement scene: a sphere of 40 points per contour (algorithm 1 on a
// square box, every key angle), its view at 576 x 576, drawn once.
struct MeasureScene {
    std::vector<uint8_t> image = std::vector<uint8_t>(kImageBytes);
    bool ready = Build();

    bool Build()
    {
        SceneSetupBlock setup{30.0, 40.0, 200.0, 200.0, 360.0, 360.0, 0, 0};
        bool built = Send(ECM_SCENE_CREATE, 0) == ERR_OK &&
                     Send(ECM_SCENE_SELECT_ALGORITHM, 1) == ERR_OK &&
                     Send(ECM_SCENE_RUN_ALGORITHM, 0, 0, 0, &setup) == ERR_OK &&
                     Send(ECM_SCENE_ALLOW_SOURCE_IMAGE, 0) == ERR_OK;
        for (const double angle : {0.0, 30.0, 60.0, 90.0, 120.0, 150.0}) {
            SceneAngleBlock block{angle, 8.0, 8.0, nullptr};
            built = built && Send(ECM_SCENE_SET_SOURCE_IMAGE, 0, 0, 0, &block) == ERR_OK;
        }
        return built && Send(ECM_SCENE_COMPUTE_CONTOURS, 0) == ERR_OK &&
               Send(ECM_SCENE_CREATE_OFFSCREEN_VIEW, 0, kImageSide, kImageSide) == ERR_OK &&
               Send(ECM_SCENE_ROTATE, 5, 2, 30) == ERR_OK &&
               Send(ECM_EXECUTE, ECC_EXECUTE_SCENE_MODEL) == ERR_OK &&
               Send(ECM_GET_IMAGE, ECC_IMAGE_SCENE, 0, 0, nullptr, image.data()) == ERR_OK;
    }
};

MeasureScene& TheMeasureScene()
{
    static MeasureScene scene;
    return scene;
}

// state.range(0): the display mode, 1 or 2. One frame is drawn before the
// timed ones: llvmpipe compiles its shaders for each new drawing state on the
// first frame that uses it (about 0.2-0.4 s for the cut-away's passes), a cost
// paid once per context, not per frame.
void MeasureSceneFrame(benchmark::State& state)
{
    MeasureScene& scene = TheMeasureScene();
    if (!scene.ready ||
        Send(ECM_SCENE_SET_DISPLAY_MODE, static_cast<uint32_t>(state.range(0))) != ERR_OK ||
        Send(ECM_SCENE_REBUILD_LISTS, 0) != ERR_OK || Send(ECM_EXECUTE, ECC_EXECUTE_SCENE_MODEL) != ERR_OK ||
        Send(ECM_GET_IMAGE, ECC_IMAGE_SCENE, 0, 0, nullptr, scene.image.data()) != ERR_OK) {
        state.SkipWithError("measurement scene not built (no EGL driver?)");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Send(ECM_EXECUTE, ECC_EXECUTE_SCENE_MODEL));
        benchmark::DoNotOptimize(Send(ECM_GET_IMAGE, ECC_IMAGE_SCENE, 0, 0, nullptr, scene.image.data()));
    }
}
BENCHMARK(MeasureSceneFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void ClearAndReadPixels(benchmark::State& state) { quadrel::bench::ClearAndReadLoop(state, kImageSide); }
BENCHMARK(ClearAndReadPixels)->Unit(benchmark::kMillisecond);

void MemcpyPlanes(benchmark::State& state)
{
    const std::vector<uint8_t> source(kPlaneBytes, 0x5a);
    std::array<std::vector<uint8_t>, 3> copies;
    copies.fill(std::vector<uint8_t>(kPlaneBytes));
    for (auto _ : state) {
        for (std::vector<uint8_t>& copy : copies) {
            std::memcpy(copy.data(), source.data(), kPlaneBytes);
            benchmark::DoNotOptimize(copy.data());
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MemcpyPlanes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    quadrel::bench::UseSoftwareRasteriser();
    quadrel::bench::RatioReporter reporter;
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    reporter.PrintRatio("GL scene execute + image / clear + read-back (goal <= 3)", "GlSceneFrame",
                        "ClearAndReadPixels");
    reporter.PrintRatio("three 512 x 512 plane uploads / memcpy of their bytes", "PlaneUploads", "MemcpyPlanes");
    reporter.PrintRatio("measurement scene, mode 1, execute + image / clear + read-back (goal <= 5)",
                        "MeasureSceneFrame/1", "ClearAndReadPixels");
    reporter.PrintRatio("measurement scene, mode 2, execute + image / clear + read-back (goal <= 5)",
                        "MeasureSceneFrame/2", "ClearAndReadPixels");
    static_cast<void>(Send(ECM_SCENE_DESTROY, 0));
    static_cast<void>(Send(ECM_RELEASE_ENGINE, 0));
    benchmark::Shutdown();
    return 0;
}
