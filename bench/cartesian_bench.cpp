// The Cartesian grey ray caster and the 3D image hand-out against their scalar
// references, on a 256^3 volume of smooth blobs with seeded noise under a
// realistic opacity ramp, rotated 30/45/0 degrees and scaled to fill a 576 x 576
// view, box = the whole view. Each production benchmark has its reference (or
// memcpy) beside it in the same run; the ratios are printed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRatios.h"
#include "bench/CubeViewTransform.h"
#include "bench/FixtureBytes.h"
#include "engine/document/ParallelRows.h"
#include "engine/maths/GrayMap.h"
#include "engine/maths/ViewMatrix.h"
#include "engine/render/CartesianRenderer50.h"
#include "engine/render/ImageResampling.h"
#include "quadrel/msg3d.h"
#include "tests/reference/CartesianReference.h"
#include "tests/reference/ResampleReference.h"

namespace {

using namespace quadrel;

// Measures two stages separately on shared static data: casting rays into the 3D image, and
// turning finished images into an output buffer by blending or enlarging them. The first stage
// uses one scene that holds a renderer and a reference description with matching settings, and its
// benchmarks pass in mode, quality flag and thread count. The second mostly works on random
// images, except for the production blend, which reads the images held by the scene's renderer.
// Benchmarks register themselves through macros before main starts, and main then looks their
// results up by the names those macros produce.
constexpr int32_t kSide = 256;
constexpr int32_t kView = 576;

// Smooth blobs (quadratic fall-off) plus seeded noise.
std::vector<uint8_t> MakeVolume()
{
    return quadrel::bench::BlobVolume(kSide,
                                      {{128, 128, 128, 90, 170},
                                       {70, 90, 150, 45, 220},
                                       {180, 160, 90, 55, 200},
                                       {120, 200, 200, 40, 240}},
                                      20240601u);
}

// Default member initialisers run in declaration order, so frames exists before the renderer that
// is constructed on it and is destroyed after it. The scene also hands out raw pointers to its own
// header, volume and map, so it must stay where it was built; the static in TheScene sees to that.
struct Scene {
    std::vector<uint8_t> header = quadrel::bench::CartesianHeader(kSide, DATA_CODE_GREY);
    std::vector<uint8_t> volume = MakeVolume();
    ViewMatrix transform = quadrel::bench::CubeViewTransform(kSide, kView);
    GrayMap grayMap;
    FrameBlendState frames;
    CartesianRenderer50 renderer{frames};
    reference::CartesianScene reference;
    // The parentheses make this a size, 576 * 576 = 331776 bytes. Braces would ask for a list of
    // elements instead.
    std::vector<uint8_t> referencePrimary = std::vector<uint8_t>(kView * kView);
    std::vector<uint8_t> referenceCompanion = std::vector<uint8_t>(kView * kView);

    Scene()
    {
        // Built before the renderer receives its address and before the reference takes its
        // entries.
        grayMap.Build(40, 200, 0.0, 1.0, 1.0);
        static_cast<void>(
            renderer.InitGeometry(header.data(), nullptr, 0, nullptr, 0, kSide, kSide, kSide));
        static_cast<void>(renderer.SetInputsGrey(volume.data(), nullptr));
        static_cast<void>(renderer.SetTransform(transform));
        // The box runs from 0 to 575 in depth as well, so rays go as deep as the view is wide.
        renderer.SetRenderBox(0, 0, 0, kView - 1, kView - 1, kView - 1);
        static_cast<void>(renderer.SetPlaneImageSize(PLANE_3D, kView, kView, kView, kView));
        static_cast<void>(renderer.SetOpacityCurve(&grayMap, 0.05, 1.0));

        // From here on the reference repeats the renderer's settings by hand: transform, box, view
        // size and the 0.05 curve weight. A change to one side needs the same change on the other,
        // or the ratio compares different work.
        reference.grey = volume.data();
        // The reference is given the grey volume as its extra channel, where the renderer was
        // passed null.
        reference.extra = volume.data();
        reference.nx = reference.ny = reference.nz = kSide;
        reference.sliceSize = kSide * kSide;
        // Read from the renderer and not computed here, so this has to follow the renderer's
        // set-up.
        reference.voxelCount = renderer.DepthScale();
        reference.transform = transform;
        reference.x0 = reference.y0 = reference.z0 = 0;
        reference.x1 = reference.y1 = reference.z1 = kView - 1;
        reference.width = reference.height = kView;
        reference.opacity = grayMap.Entries();
        reference.opacityCurveWeight = 0.05;
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void RenderProduction(benchmark::State& state, int16_t mode, uint32_t flags, int32_t threads)
{
    // The first call builds the scene, before the timing loop starts.
    Scene& scene = TheScene();
    static_cast<void>(scene.renderer.SetRenderMode(mode));
    const ParallelRows rows(threads);
    scene.renderer.SetParallelRows(rows);
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.renderer.RenderView(flags));
    }
    // The scene is shared and rows lives only for this run, so the renderer is put back to the
    // calling thread. Without this a later benchmark could inherit the thread setting.
    scene.renderer.SetParallelRows(ParallelRows::CallingThreadOnly());
}

void RenderReference(benchmark::State& state, int16_t mode, uint32_t flags)
{
    Scene& scene = TheScene();
    // The mode is the only field of the shared reference description that changes between runs;
    // the quality flag travels as an argument.
    scene.reference.mode = mode;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reference::RenderCartesianView(
            scene.reference, flags, scene.referencePrimary, scene.referenceCompanion));
    }
}

// The arguments after the case name are mode, flags and, for production, the thread count. Flag 1
// renders in full quality and 0 gives the preview. This line registers
// "RenderProduction/Mode0Full", the spelling main relies on.
BENCHMARK_CAPTURE(RenderProduction, Mode0Full, 0, 1u, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderReference, Mode0Full, 0, 1u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderProduction, Mode0Preview, 0, 0u, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderReference, Mode0Preview, 0, 0u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderProduction, Mode1Full, 1, 1u, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderReference, Mode1Full, 1, 1u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderProduction, Mode7Full, 7, 1u, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderReference, Mode7Full, 7, 1u)->Unit(benchmark::kMillisecond);
// The two-thread cases have no reference; they are set against the one-thread production cases of
// the same mode.
BENCHMARK_CAPTURE(RenderProduction, Mode1FullTwoThreads, 1, 1u, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderProduction, Mode0FullTwoThreads, 0, 1u, 2)->Unit(benchmark::kMillisecond);

// ---- Image hand-out at 576 x 576 --------------------------------------------

struct Images {
    std::vector<uint8_t> a = std::vector<uint8_t>(kView * kView);
    std::vector<uint8_t> b = std::vector<uint8_t>(kView * kView);
    std::vector<uint8_t> out = std::vector<uint8_t>(kView * kView);

    Images()
    {
        std::mt19937 source(77u);
        for (size_t i = 0; i < a.size(); ++i) {
            // Takes the top byte of each draw, so 0xAB123456 gives 0xAB = 171. One generator feeds
            // both images in turn, which makes them differ.
            a[i] = static_cast<uint8_t>(source() >> 24);
            b[i] = static_cast<uint8_t>(source() >> 24);
        }
    }
};

Images& TheImages()
{
    static Images images;
    return images;
}

void GetPlaneImageBlend(benchmark::State& state)
{
    Scene& scene = TheScene();
    // The weight must equal the 0.3 in ReferenceBlend for the two to do the same blend. Nothing is
    // rendered here: the call works on the images the shared renderer holds at that point.
    static_cast<void>(scene.renderer.SetImageMix(0.3));
    std::vector<uint8_t> out(kView * kView);
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.renderer.GetPlaneImage(PLANE_3D, 0, out.data()));
    }
}
BENCHMARK(GetPlaneImageBlend);

void ReferenceBlend(benchmark::State& state)
{
    Images& images = TheImages();
    for (auto _ : state) {
        // Input and output are both 576 x 576, so this is a pure blend without resampling, over
        // 331776 pixels.
        reference::BlendSameSize(images.a.data(), images.b.data(), images.out.data(), kView * kView,
                                 0.3);
        benchmark::DoNotOptimize(images.out.data());
    }
}
BENCHMARK(ReferenceBlend);

void MemcpyView(benchmark::State& state)
{
    Images& images = TheImages();
    for (auto _ : state) {
        // A plain copy of one view, the yardstick for how far each hand-out is from just moving
        // its bytes.
        std::memcpy(images.out.data(), images.a.data(), images.out.size());
        benchmark::DoNotOptimize(images.out.data());
    }
}
BENCHMARK(MemcpyView);

void ProductionResample(benchmark::State& state)
{
    Images& images = TheImages();
    for (auto _ : state) {
        // Only the start of the buffer is used as the source: 288 * 288 = 82944 of its 331776
        // bytes, enlarged by two in each direction. The reference below reads the same part.
        benchmark::DoNotOptimize(ResampleBilinear(images.a.data(), images.out.data(), kView / 2,
                                                  kView / 2, kView, kView));
    }
}
BENCHMARK(ProductionResample);

void ReferenceResample(benchmark::State& state)
{
    Images& images = TheImages();
    for (auto _ : state) {
        reference::ResampleBilinear(images.a.data(), images.out.data(), kView / 2, kView / 2, kView,
                                    kView);
        benchmark::DoNotOptimize(images.out.data());
    }
}
BENCHMARK(ReferenceResample);

void ProductionBlendResampled(benchmark::State& state)
{
    Images& images = TheImages();
    for (auto _ : state) {
        // Enlarges and mixes in one call, so its time covers both images and not a resample
        // followed by a separate blend.
        benchmark::DoNotOptimize(BlendResampledImages(images.a.data(), images.b.data(),
                                                      images.out.data(), kView / 2, kView / 2,
                                                      kView, kView, 0.3));
    }
}
BENCHMARK(ProductionBlendResampled);

void ReferenceBlendResampled(benchmark::State& state)
{
    Images& images = TheImages();
    for (auto _ : state) {
        reference::BlendResampled(images.a.data(), images.b.data(), images.out.data(), kView / 2,
                                  kView / 2, kView, kView, 0.3);
        benchmark::DoNotOptimize(images.out.data());
    }
}
BENCHMARK(ReferenceBlendResampled);

}  // namespace

int main(int argc, char** argv)
{
    quadrel::bench::RatioReporter reporter;
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    // Joins a case name to both function names, so it fits only cases registered for production
    // and reference alike; the two-thread ones are printed separately.
    const auto pair = [&](const char* label, const char* name) {
        reporter.PrintRatio(label, std::string("RenderReference/") + name,
                            std::string("RenderProduction/") + name);
    };
    pair("mode 0 full: reference / production (goal >= 2)", "Mode0Full");
    pair("mode 0 preview: reference / production", "Mode0Preview");
    pair("mode 1 full: reference / production (goal >= 3)", "Mode1Full");
    pair("mode 7 full: reference / production (goal >= 3)", "Mode7Full");
    reporter.PrintRatio("mode 0 preview / full, production (goal <= 0.35)",
                        "RenderProduction/Mode0Preview", "RenderProduction/Mode0Full");
    // Perfect scaling would print 2, for example 80 ms over 40 ms; a value near 1 means that the
    // second thread brings nothing.
    reporter.PrintRatio("mode 1: one thread / two threads", "RenderProduction/Mode1Full",
                        "RenderProduction/Mode1FullTwoThreads");
    reporter.PrintRatio("mode 0: one thread / two threads", "RenderProduction/Mode0Full",
                        "RenderProduction/Mode0FullTwoThreads");
    // Benchmarks registered without a case name go by their function name alone, so these strings
    // must follow any renaming of the functions.
    reporter.PrintRatio("GetPlaneImage 73 blend: reference / production (goal >= 2)",
                        "ReferenceBlend", "GetPlaneImageBlend");
    reporter.PrintRatio("GetPlaneImage 73 blend / memcpy 576x576", "GetPlaneImageBlend",
                        "MemcpyView");
    reporter.PrintRatio("ResampleBilinear 288->576: reference / production (goal >= 2)",
                        "ReferenceResample", "ProductionResample");
    reporter.PrintRatio("ResampleBilinear 288->576 / memcpy 576x576", "ProductionResample",
                        "MemcpyView");
    reporter.PrintRatio("BlendResampled 288->576: reference / production (goal >= 2)",
                        "ReferenceBlendResampled", "ProductionBlendResampled");
    reporter.PrintRatio("BlendResampled 288->576 / memcpy 576x576", "ProductionBlendResampled",
                        "MemcpyView");
    benchmark::Shutdown();
    return 0;
}
