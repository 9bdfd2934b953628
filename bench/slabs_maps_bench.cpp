// Thick slabs and sample-map renders on geometry-0 and geometry-1 volumes of 150
// frames x 200 lines x 256 samples with sampling word 41, each kernel beside its
// scalar reference of the test tree in the same run: slab plane A at 576 and 600
// pixels in slab modes 0, 1, 3 and 7 (and the plain plane A they are compared
// with), the mapped plane A at 600 pixels (and the direct plane A), the mapped 3D
// view at 200 x 200 with a box 200 steps deep in modes 0, 1, 3, 4 and 17 (and the
// direct full-quality 3D view), and the volume map build.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchAcquisition.h"
#include "bench/BenchRatios.h"
#include "engine/maths/GrayMap.h"
#include "engine/render/geometry/Geometry0MapRenderer.h"
#include "engine/render/geometry/Geometry14MapRenderer.h"
#include "tests/reference/geometry/Geometry0VolumeReference.h"
#include "tests/reference/geometry/MappedReference.h"
#include "tests/reference/geometry/ProbeReference.h"
#include "tests/engine/render/geometry/fixtures/Geometry0Fixtures.h"
#include "tests/engine/render/geometry/fixtures/ProbeFixtures.h"

namespace {

using namespace quadrel;
using namespace quadrel::geometry_test;

// Times production renders and their scalar references on two shared scenes, then prints ratios of
// the measured times. The scenes live until the process ends, and the benchmarks change the state
// of their renderers, so each benchmark that drives a renderer sets the image size, transform and
// any mode or sample map it needs before its timed loop. The references read the same voxels and
// take the same transform, or a copy of the production sample map, so both sides do comparable
// work. Main runs the benchmarks first and then looks the timings up by name, so the names it
// builds must match the registered arguments.
constexpr int32_t kViewSide = 200;
constexpr int32_t kViewDepth = 200;
constexpr int32_t kMappedSide = 600;

// A map renderer on the bench volume of geometry 0 or 1, built once.
struct Scene {
    // Only one of the two rigs is filled, chosen by the geometry. The renderer is built on that
    // rig's frames and is declared after both rigs, so it is destroyed before them.
    RendererRig fan;
    ProbeRig probe;
    std::unique_ptr<VolumeRendererBase> renderer;
    // Not owned: this is the same object as the renderer, kept under its mapped-rendering type. It
    // is taken before the unique_ptr is moved, and the move leaves the object where it is.
    MappedSamplingRenderer* mapped = nullptr;
    GrayMap map;
    ReferenceAcquisition acquisition;
    // Borrowed from the grey channel of the rig in use, so the references read the very voxels the
    // renderer was prepared with. Resizing that channel would leave it dangling.
    const uint8_t* grey = nullptr;
    int32_t geometry = 0;

    explicit Scene(int32_t geometryCode) : geometry(geometryCode)
    {
        // The seed is fixed per geometry, so every run measures the same data. Only the geometry 1
        // branch draws from this generator; geometry 0 passes its own seed to RandomVoxels.
        std::mt19937 random(static_cast<uint32_t>(geometry) + 1);
        if (geometry == 0) {
            fan.volume = bench::BenchSized(Geometry0Volume{});
            fan.volume.frameStep = 0.004;
            fan.volume.sampling = 41.0;
            fan.channels.grey = RandomVoxels(fan.volume, 1);
            auto made = std::make_unique<Geometry0MapRenderer>(fan.frames);
            mapped = made.get();
            renderer = std::move(made);
            static_cast<void>(Prepare(*renderer, fan, DATA_CODE_GREY));
            grey = fan.channels.grey.data();
            // The lambda below captures these inputs by value because the acquisition outlives
            // this local.
            const ReferenceMappingInputs in = ReferenceInputsOf(fan.volume);
            acquisition = {[in](float x, float y, float z) { return ReferenceMap(in, x, y, z); },
                           in.sampleCount, in.frameStride};
        } else {
            probe.volume = bench::BenchSized(StandardProbeVolume(1));
            probe.volume.lines = bench::kBenchLines + 1;
            probe.volume.lineStep = 0.005;
            probe.volume.frameStep = 0.004;
            probe.volume.sampling = 41.0;
            // The byte count comes from the volume, so the changes to its fields have to come
            // before this line. The extra channel is drawn next from the same generator, so
            // swapping the two lines would change the contents of both.
            probe.channels.grey = RandomBytes(probe.volume.VoxelBytes(), random);
            probe.extra = RandomBytes(probe.volume.VoxelBytes(), random);
            auto made = std::make_unique<Geometry14MapRenderer>(probe.frames);
            mapped = made.get();
            renderer = std::move(made);
            static_cast<void>(Prepare(*renderer, probe, DATA_CODE_GREY, probe.extra.data()));
            grey = probe.channels.grey.data();
            const ProbeReferenceInputs in = ProbeInputsOf(probe.volume);
            acquisition = {
                [in](float x, float y, float z) { return ReferenceProbeMap(in, x, y, z); },
                in.sampleCount, in.frameStride};
        }
        map.Build(60, 255, 0.0, 1.0, 2.0);
        // The curve is given the address of a member, which stays valid for the whole life of the
        // scene. The mapped view reference later reads the resulting opacity table back from the
        // renderer.
        static_cast<void>(renderer->SetOpacityCurve(&map, 0.0, 1.0));
    }

    [[nodiscard]] ViewMatrix PlaneTransform(int32_t side) const
    {
        if (geometry == 0) {
            // The step shrinks as the image grows, so the plane spans the same extent at either
            // size: 0.4 at 576 pixels and 0.384 at 600, both 230.4 across.
            const double s = 0.4 * 576.0 / side;
            return MakeTransform({s, 0, 0}, {0, s * 0.25, 0}, {0, 0, s}, {-100, -20, 20});
        }
        // The generator starts afresh from a fixed seed on each call, so equal sides give equal
        // transforms. The slab reference depends on this: it calls this method itself instead of
        // asking the renderer. A generator kept between calls would give the two sides different
        // planes.
        std::mt19937 random(11);
        return RandomProbeTransform(random, side, probe.volume);
    }

    [[nodiscard]] ViewMatrix ViewTransform() const
    {
        return geometry == 0
                   ? MakeTransform({1, 0, 0}, {0, 0.25, 0}, {0.05, 0, 0.9}, {-100, -25, 15})
                   : MakeTransform({1.2, 0, 0}, {0, 0.8, 0}, {0.02, 0, 1.0}, {-120, -80, 12});
    }

    // Const covers only the scene's own members; the renderer behind the pointer does change.
    // Since the renderer is shared, a benchmark must call this or SetUpView before it renders or
    // builds a map.
    void SetUpPlane(int32_t side) const
    {
        static_cast<void>(renderer->SetPlaneImageSize(PLANE_A, side, side, side, side));
        static_cast<void>(renderer->SetTransform(PlaneTransform(side)));
    }

    void SetUpView() const
    {
        static_cast<void>(
            renderer->SetPlaneImageSize(PLANE_3D, kViewSide, kViewSide, kViewSide, kViewSide));
        static_cast<void>(renderer->SetTransform(ViewTransform()));
        // The box bounds are inclusive, so 0 to 199 gives 200 steps along an axis.
        renderer->SetRenderBox(0, 0, 0, kViewSide - 1, kViewSide - 1, kViewDepth - 1);
    }
};

// Both scenes are built on the first call, whichever geometry is asked for, because both statics
// are initialised before the return. Callers fetch the scene ahead of their timed loop, which
// keeps that cost out of the measurement. Any geometry other than 0 gives the probe scene.
Scene& SceneOf(int64_t geometry)
{
    static Scene fan(0);
    static Scene probe(1);
    return geometry == 0 ? fan : probe;
}

float PlaneDepth(int32_t side)
{
    // The middle of the index range 0 to side - 1: 287.5 for 576 and 299.5 for 600.
    return static_cast<float>(side - 1) * 0.5f;
}

// Slab plane A by geometry, side and slab mode.
void BM_SlabPlaneA(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    const auto side = static_cast<int32_t>(state.range(1));
    scene.SetUpPlane(side);
    // The 0.5 must equal the value given to ReferenceSlabPlane, or the two timings would describe
    // different slabs.
    scene.renderer->SetSlabParams(0.5f, static_cast<int32_t>(state.range(2)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.renderer->RenderSlabPlaneA(0, PlaneDepth(side)));
    }
}
BENCHMARK(BM_SlabPlaneA)
    ->ArgsProduct({{0, 1}, {576, 600}, {0, 1, 3, 7}})
    ->Unit(benchmark::kMillisecond);

void BM_ReferenceSlabPlaneA(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    const auto side = static_cast<int32_t>(state.range(1));
    const ViewMatrix matrix = scene.PlaneTransform(side);
    // Allocated once before the loop, so that only the kernel is timed. This benchmark leaves the
    // renderer's settings alone and takes just its inputs from the scene.
    std::vector<uint8_t> out(static_cast<size_t>(side) * static_cast<size_t>(side));
    const ReferenceSlabFamily family =
        scene.geometry == 0 ? ReferenceSlabFamily::Geometry0 : ReferenceSlabFamily::Geometry14;
    for (auto _ : state) {
        ReferenceSlabPlane(family, scene.acquisition, scene.grey, false, matrix, PLANE_A,
                           PlaneDepth(side), 0.5f, static_cast<int32_t>(state.range(2)), side, side,
                           out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
// These lists must stay equal to those of BM_SlabPlaneA, since main pairs the two by identical
// argument suffixes.
BENCHMARK(BM_ReferenceSlabPlaneA)
    ->ArgsProduct({{0, 1}, {576, 600}, {0, 1, 3, 7}})
    ->Unit(benchmark::kMillisecond);

// The plain plane A the slabs stand in for, and the direct plane of the mapped one.
void BM_PlainPlaneA(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    const auto side = static_cast<int32_t>(state.range(1));
    // Same size, transform and depth as the slab benchmark, so their ratio shows what the slab
    // adds.
    scene.SetUpPlane(side);
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.renderer->RenderPlaneA(0, PlaneDepth(side)));
    }
}
BENCHMARK(BM_PlainPlaneA)->ArgsProduct({{0, 1}, {576, 600}})->Unit(benchmark::kMillisecond);

// The mapped plane A at 600 x 600 from its map, built once.
void BM_MappedPlaneA(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    scene.SetUpPlane(kMappedSide);
    // The call names only the plane and the depth, so size and transform must already be set.
    // Building here keeps the map's cost out of the render time.
    static_cast<void>(scene.renderer->BuildPlaneSampleMap(PLANE_A, PlaneDepth(kMappedSide)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.mapped->RenderMappedPlaneA());
    }
}
BENCHMARK(BM_MappedPlaneA)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_ReferenceMappedPlaneA(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    scene.SetUpPlane(kMappedSide);
    static_cast<void>(scene.renderer->BuildPlaneSampleMap(PLANE_A, PlaneDepth(kMappedSide)));
    std::vector<uint8_t> out(static_cast<size_t>(kMappedSide) * kMappedSide);
    // The reference works from a converted copy of the production map, one entry per output pixel
    // (360,000 at 600 x 600). The comparison therefore covers rendering from a map, not building
    // one.
    const std::vector<ReferenceMapEntry> map =
        ReferenceEntriesOf(scene.renderer->PlaneSampleMap(0), out.size());
    for (auto _ : state) {
        ReferenceMappedPlane(map.data(), scene.grey,
                             scene.renderer->SamplesPerLine(), scene.renderer->FrameStride(),
                             kMappedSide, kMappedSide, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ReferenceMappedPlaneA)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

void BM_BuildVolumeSampleMap(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    scene.SetUpView();
    // One untimed build with argument 1 comes first, so work done only by a first build stays out
    // of the timed builds with argument 0.
    static_cast<void>(scene.renderer->BuildVolumeSampleMap(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.renderer->BuildVolumeSampleMap(0));
    }
}
BENCHMARK(BM_BuildVolumeSampleMap)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The mapped 3D view by geometry and mode.
void BM_MappedView(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    scene.SetUpView();
    static_cast<void>(scene.renderer->BuildVolumeSampleMap(1));
    // The mode is set on every run because the shared renderer still holds whatever the previous
    // benchmark chose.
    static_cast<void>(scene.renderer->SetRenderMode(static_cast<int16_t>(state.range(1))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.mapped->RenderMappedView(1));
    }
}
BENCHMARK(BM_MappedView)->ArgsProduct({{0, 1}, {0, 1, 3, 4, 17}})->Unit(benchmark::kMillisecond);

void BM_ReferenceMappedView(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    scene.SetUpView();
    static_cast<void>(scene.renderer->BuildVolumeSampleMap(1));
    const RenderBox& box = scene.renderer->GetRenderBox();
    ReferenceMappedViewInputs in;
    // The entry count follows from the renderer's own box, with 1 added per axis for the inclusive
    // bounds: 200 x 200 x 200 gives 8,000,000 entries. Each factor is widened before multiplying,
    // so the product is not formed in 32 bits.
    in.map = ReferenceEntriesOf(scene.renderer->VolumeSampleMap().Entries(),
                                static_cast<size_t>(box.x1 - box.x0 + 1) *
                                    static_cast<size_t>(box.y1 - box.y0 + 1) *
                                    static_cast<size_t>(box.z1 - box.z0 + 1));
    in.grey = scene.grey;
    in.extra = scene.grey;
    in.samplesPerLine = scene.renderer->SamplesPerLine();
    in.frameStride = scene.renderer->FrameStride();
    in.box = {box.x0, box.y0, box.z0, box.x1, box.y1, box.z1};
    in.width = kViewSide;
    in.height = kViewSide;
    in.opacity = scene.renderer->GetOpacityTable();
    // The mode goes straight to the reference, so the renderer's own mode plays no part here.
    in.mode = static_cast<int32_t>(state.range(1));
    in.coarseSearch = scene.geometry != 0;
    std::vector<uint8_t> primary(static_cast<size_t>(kViewSide) * kViewSide);
    std::vector<uint8_t> companion(primary.size());
    for (auto _ : state) {
        ReferenceMappedView(in, primary.data(), companion.data());
        benchmark::DoNotOptimize(primary.data());
    }
}
BENCHMARK(BM_ReferenceMappedView)
    ->ArgsProduct({{0, 1}, {0, 1, 3, 4, 17}})
    ->Unit(benchmark::kMillisecond);

// The direct full-quality 3D view over the same box.
void BM_DirectView(benchmark::State& state)
{
    Scene& scene = SceneOf(state.range(0));
    scene.SetUpView();
    // Needs no sample map, only the view and the mode. Its mode list matches BM_MappedView, so
    // each mapped timing has a direct partner.
    static_cast<void>(scene.renderer->SetRenderMode(static_cast<int16_t>(state.range(1))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.renderer->RenderView(1));
    }
}
BENCHMARK(BM_DirectView)->ArgsProduct({{0, 1}, {0, 1, 3, 4, 17}})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    quadrel::bench::RatioReporter reporter;
    // A failed run returns before any ratio is printed.
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    // The loop variables are std::string rather than const char* so that the + operators below
    // join text.
    for (const std::string geometry : {"0", "1"}) {
        for (const std::string side : {"576", "600"}) {
            for (const std::string mode : {"0", "1", "3", "7"}) {
                // Rebuilds the suffix the library appends to a benchmark name: geometry 0, side
                // 576 and mode 3 give "0/576/3", hence "BM_SlabPlaneA/0/576/3".
                const std::string args = geometry + "/" + side + "/" + mode;
                reporter.PrintRatio("geometry " + geometry + " slab " + side + " mode " + mode +
                                        ": reference / production (goal >= 2)",
                                    "BM_ReferenceSlabPlaneA/" + args, "BM_SlabPlaneA/" + args);
                // The plain plane has no mode argument, so one plain timing serves all four modes
                // of a side.
                reporter.PrintRatio(
                    "geometry " + geometry + " slab " + side + " mode " + mode + " / plain plane A",
                    "BM_SlabPlaneA/" + args, "BM_PlainPlaneA/" + geometry + "/" + side);
            }
        }
        reporter.PrintRatio(
            "geometry " + geometry + " mapped plane: reference / production (goal >= 1.5)",
            "BM_ReferenceMappedPlaneA/" + geometry, "BM_MappedPlaneA/" + geometry);
        // The mapped plane's name carries no side; the 600 written here has to follow kMappedSide.
        reporter.PrintRatio(
            "geometry " + geometry + " mapped plane / direct plane A (goal <= 0.75)",
            "BM_MappedPlaneA/" + geometry, "BM_PlainPlaneA/" + geometry + "/600");
        for (const std::string mode : {"0", "1", "3", "4", "17"}) {
            const std::string args = geometry + "/" + mode;
            reporter.PrintRatio("geometry " + geometry + " mapped view mode " + mode +
                                    ": reference / production (goal >= 1.5)",
                                "BM_ReferenceMappedView/" + args, "BM_MappedView/" + args);
            reporter.PrintRatio("geometry " + geometry + " mapped view mode " + mode +
                                    " / direct full view (goal <= 0.7)",
                                "BM_MappedView/" + args, "BM_DirectView/" + args);
        }
        // Tells how many mode 0 views one map build costs: a ratio of 3 would mean the build takes
        // as long as three such renders.
        reporter.PrintRatio("geometry " + geometry + " volume map build / mapped view mode 0",
                            "BM_BuildVolumeSampleMap/" + geometry,
                            "BM_MappedView/" + geometry + "/0");
    }
    benchmark::Shutdown();
    return 0;
}
