// The mappings of acquisition geometries 1-4, the section planes of the two
// families, the box volumes and the cut plane on an acquisition of 150 frames x
// 201 lines x 256 samples, each beside its scalar reference from the test tree in
// the same run; the box volumes also beside a copy of their bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchAcquisition.h"
#include "bench/BenchRatios.h"
#include "bench/MappingRuns.h"
#include "engine/render/geometry/Geometry14Renderer50.h"
#include "engine/render/geometry/Geometry14Renderer52.h"
#include "engine/render/geometry/Geometry23Renderer50.h"
#include "engine/render/geometry/Geometry23Renderer52.h"
#include "tests/reference/geometry/ProbeReference.h"
#include "tests/reference/geometry/ProbeRegionReference.h"
#include "tests/engine/render/geometry/fixtures/ProbeFixtures.h"

namespace {

using namespace quadrel;
using namespace quadrel::geometry_test;

// The benchmarks' acquisition with an odd line count, whose middle line lies
// at pi/2 as in the fixtures.
ProbeVolume BenchVolume(int32_t geometry)
{
    ProbeVolume volume = bench::BenchSized(StandardProbeVolume(geometry));
    volume.lines = bench::kBenchLines + 1;
    volume.lineStep = 0.005;
    volume.frameStep = 0.004;
    // For these two geometries the cube side drops from the shared 256 to 150.
    if (geometry == 2 || geometry == 3) {
        // Frames one unit apart fill the Y extent.
        volume.dims = volume.frames;
    }
    return volume;
}

// A renderer of each data code on the volume of one geometry, built once.
template <typename R50, typename R52>
struct FamilyRig {
    // Both rigs are declared before the renderers built on their frames, so on destruction the
    // renderers go first.
    ProbeRig grey;
    ProbeRig signedColor;
    std::vector<uint8_t> extra;
    std::unique_ptr<R50> renderer50;
    std::unique_ptr<R52> renderer52;
    // Taken from the grey volume alone, but valid for both rigs because each gets the same
    // BenchVolume.
    ProbeReferenceInputs reference;

    explicit FamilyRig(int32_t geometry)
    {
        // One generator, seeded by the geometry, feeds both rigs in turn. Changing the order or
        // size of the draws changes the bytes of every channel drawn after it.
        std::mt19937 random(static_cast<uint32_t>(geometry));
        for (ProbeRig* rig : {&grey, &signedColor}) {
            rig->volume = BenchVolume(geometry);
            // The volume has to be set first, since the channel size is computed from it.
            const size_t bytes = rig->volume.VoxelBytes();
            rig->channels = {RandomBytes(bytes, random), RandomBytes(bytes, random, 5),
                             RandomBytes(bytes, random)};
        }
        // The box volumes read an extra volume; the grey one serves.
        signedColor.extra = signedColor.channels.grey;
        // The renderers come after the channels and the extra volume are filled, because Prepare
        // is given a raw pointer to the extra bytes and a later assignment could move them.
        renderer50 = std::make_unique<R50>(grey.frames);
        renderer52 = std::make_unique<R52>(signedColor.frames);
        static_cast<void>(Prepare(*renderer50, grey, DATA_CODE_GREY));
        static_cast<void>(Prepare(*renderer52, signedColor, DATA_CODE_GREY_SIGNED,
                                  signedColor.extra.data()));
        reference = ProbeInputsOf(grey.volume);
    }
};

using Family14 = FamilyRig<Geometry14Renderer50, Geometry14Renderer52>;
using Family23 = FamilyRig<Geometry23Renderer50, Geometry23Renderer52>;

// The first call builds the rigs of both geometries, whichever is asked for, so it belongs before
// a timed loop. The renderers are shared by the benchmarks of this binary and changed by them, so
// each benchmark sets the sizes, transform or box it depends on. Any geometry other than 1 gets
// the rig of geometry 4.
Family14& Rig14(int32_t geometry)
{
    static Family14 one(1);
    static Family14 four(4);
    return geometry == 1 ? one : four;
}

// Works as Rig14 does for the other family; any geometry other than 2 gets the rig of geometry 3.
Family23& Rig23(int32_t geometry)
{
    static Family23 two(2);
    static Family23 three(3);
    return geometry == 2 ? two : three;
}

// Returns a copy, so a timed loop reads a local value and does not go through the static rigs
// again.
ProbeReferenceInputs ReferenceOf(int32_t geometry)
{
    return geometry == 1 || geometry == 4 ? Rig14(geometry).reference
                                          : Rig23(geometry).reference;
}

constexpr bench::PointBox kMappingBox{-60.0f, 60.0f, -40.0f, 40.0f, -10.0f, 300.0f};

// Times the production mapping on the same seeded points as BM_MapReference. One iteration of
// either covers 16,384 x 4 = 65,536 points, so their times per iteration can be divided directly.
void BM_MapGroup4(benchmark::State& state)
{
    const auto geometry = static_cast<int32_t>(state.range(0));
    const std::vector<Point4> points = bench::MappingPoints(kMappingBox);
    // The two families have different renderer types, so each branch instantiates MapGroups for
    // its own mapping type.
    if (geometry == 1 || geometry == 4) {
        bench::MapGroups(state, Rig14(geometry).renderer50->SamplingMapping(), points);
    } else {
        bench::MapGroups(state, Rig23(geometry).renderer50->SamplingMapping(), points);
    }
}
// Registers the names BM_MapGroup4/1 to BM_MapGroup4/4, which main looks up; the reference below
// needs the same range.
BENCHMARK(BM_MapGroup4)->DenseRange(1, 4);

void BM_MapReference(benchmark::State& state)
{
    const ProbeReferenceInputs in = ReferenceOf(static_cast<int32_t>(state.range(0)));
    bench::MapPoints(
        state, [&in](float x, float y, float z) { return ReferenceProbeMap(in, x, y, z); },
        bench::MappingPoints(kMappingBox));
}
BENCHMARK(BM_MapReference)->DenseRange(1, 4);

// The generator is seeded anew on each call, so equal side and volume give the same matrix. The
// production and reference runs rely on this to draw the same view.
ViewMatrix PlaneTransform(int32_t side, const ProbeVolume& volume)
{
    std::mt19937 random(11);
    return RandomProbeTransform(random, side, volume);
}

// Plane A by side, geometry (1 or 2) and data code.
void BM_RenderPlaneA(benchmark::State& state)
{
    const auto side = static_cast<int32_t>(state.range(0));
    const auto geometry = static_cast<int32_t>(state.range(1));
    const bool signedColor = state.range(2) == DATA_CODE_GREY_SIGNED;
    // The base pointer lets one timed loop serve four renderer types. In each conditional below,
    // one operand is cast so that both share a type.
    VolumeRendererBase* renderer = nullptr;
    const ProbeVolume volume = BenchVolume(geometry);
    if (geometry == 1) {
        Family14& rig = Rig14(1);
        renderer = signedColor ? static_cast<VolumeRendererBase*>(rig.renderer52.get())
                               : rig.renderer50.get();
    } else {
        Family23& rig = Rig23(2);
        renderer = signedColor ? static_cast<VolumeRendererBase*>(rig.renderer52.get())
                               : rig.renderer50.get();
    }
    // Set on every entry, because the shared renderer may still hold the size and transform of
    // another run, such as the box or cut benchmarks.
    static_cast<void>(renderer->SetPlaneImageSize(PLANE_A, side, side, side, side));
    static_cast<void>(renderer->SetTransform(PlaneTransform(side, volume)));
    for (auto _ : state) {
        // Renders the middle slice, (side - 1) / 2, which is 287.5 for a side of 576. The
        // reference is given the same position.
        benchmark::DoNotOptimize(renderer->RenderPlaneA(0, static_cast<float>(side - 1) * 0.5f));
    }
}

// The scalar counterpart of BM_RenderPlaneA for the same arguments. The output buffers are
// allocated before the loop, so only the sampling is timed.
void BM_ReferencePlaneA(benchmark::State& state)
{
    const auto side = static_cast<int32_t>(state.range(0));
    const auto geometry = static_cast<int32_t>(state.range(1));
    const bool signedColor = state.range(2) == DATA_CODE_GREY_SIGNED;
    const ProbeReferenceInputs in = ReferenceOf(geometry);
    // Geometries other than 1 read the channels of geometry 2, which agrees with ReferenceOf only
    // for the registered values 1 and 2.
    const ProbeRig& rig = geometry == 1 ? (signedColor ? Rig14(1).signedColor
                                                       : Rig14(1).grey)
                                        : (signedColor ? Rig23(2).signedColor
                                                       : Rig23(2).grey);
    std::vector<uint8_t> grey(static_cast<size_t>(side) * static_cast<size_t>(side));
    std::vector<uint8_t> second(grey.size());
    // rig.volume was made by BenchVolume for the same geometry, so this matrix equals the one the
    // production run sets.
    const ViewMatrix matrix = PlaneTransform(side, rig.volume);
    for (auto _ : state) {
        ReferencePlaneWith([&in](float x, float y, float z) { return ReferenceProbeMap(in, x, y, z); },
                           in.sampleCount, in.frameStride,
                           signedColor ? ReferenceChannels::Signed : ReferenceChannels::Grey,
                           rig.channels.grey.data(), rig.channels.color.data(),
                           rig.channels.signedColor.data(), 2, false, matrix, PLANE_A,
                           static_cast<float>(side - 1) * 0.5f, side, side, grey.data(),
                           second.data());
        benchmark::DoNotOptimize(grey.data());
    }
}

void PlaneArgs(benchmark::internal::Benchmark* benchmark)
{
    // Gives 3 x 2 x 2 = 12 runs for each benchmark. The order side, geometry, data code becomes
    // part of the run name, and main rebuilds that name, so a change here needs the same change
    // there or the ratio is silently left out.
    benchmark->ArgsProduct({{576, 600, 192}, {1, 2}, {DATA_CODE_GREY, DATA_CODE_GREY_SIGNED}});
}
BENCHMARK(BM_RenderPlaneA)->Apply(PlaneArgs);
BENCHMARK(BM_ReferencePlaneA)->Apply(PlaneArgs);

// A 128^3 box of the geometry-1 volume, data code 52: four bordered volumes.
constexpr int32_t kBoxSide = 128;
// The upper corners are inclusive: 0 to 127 is 128 voxels along each axis.
constexpr RenderBox kBox{0, 0, 0, kBoxSide - 1, kBoxSide - 1, kBoxSide - 1};

// Shared by the production and reference box runs, so that both extract from the same view.
ViewMatrix BoxTransform()
{
    return PlaneTransform(kBoxSide, BenchVolume(1));
}

void BM_ExtractBoxVolumes(benchmark::State& state)
{
    Geometry14Renderer52& renderer = *Rig14(1).renderer52;
    static_cast<void>(renderer.SetTransform(BoxTransform()));
    // Transform and box are set once before the loop, so their cost stays out of the time.
    renderer.SetRenderBox(kBox.x0, kBox.y0, kBox.z0, kBox.x1, kBox.y1, kBox.z1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.ExtractBoxVolumes());
    }
    // Freed after the loop, so this release is not timed and the shared renderer does not carry
    // the volumes into later benchmarks.
    renderer.FreeBoxVolumes();
}
BENCHMARK(BM_ExtractBoxVolumes)->Unit(benchmark::kMillisecond);

void BM_ReferenceBoxVolumes(benchmark::State& state)
{
    const Family14& rig = Rig14(1);
    const ViewMatrix matrix = BoxTransform();
    for (auto _ : state) {
        // The result is local to the loop body, so each iteration also pays for creating and
        // destroying it.
        const auto volumes =
            ReferenceBoxVolumes(rig.reference, VolumesOf(rig.signedColor), DATA_CODE_GREY_SIGNED,
                                matrix, {kBox.x0, kBox.y0, kBox.z0, kBox.x1, kBox.y1, kBox.z1});
        benchmark::DoNotOptimize(volumes.data());
    }
}
BENCHMARK(BM_ReferenceBoxVolumes)->Unit(benchmark::kMillisecond);

// A copy of the four bordered box volumes' bytes.
void BM_BoxVolumesMemcpy(benchmark::State& state)
{
    // The border adds one voxel on each side: 130^3 = 2,197,000 bytes per volume, 8,788,000 for
    // the four. The leading size_t keeps the product out of int arithmetic.
    const size_t bytes = size_t{kBoxSide + 2} * (kBoxSide + 2) * (kBoxSide + 2);
    // Both vectors are written when constructed, so the first timed copy does not meet untouched
    // memory.
    std::vector<uint8_t> source(4 * bytes, 90);
    std::vector<uint8_t> destination(4 * bytes);
    for (auto _ : state) {
        for (size_t v = 0; v < 4; ++v) {
            std::memcpy(destination.data() + v * bytes, source.data() + v * bytes, bytes);
        }
        benchmark::DoNotOptimize(destination.data());
    }
}
BENCHMARK(BM_BoxVolumesMemcpy)->Unit(benchmark::kMillisecond);

// Plane A of 576 x 576 on the geometry-1 volume with a straight cut line of 576
// points across it.
constexpr int32_t kCutSide = 576;

// Prepares the shared geometry-1 grey renderer for both cut benchmarks. Everything is set again on
// each call, because BM_RenderPlaneA leaves its own size and transform on the same renderer. The
// line runs from (0, 100) to (575, 475), so its first coordinate covers all 576 positions.
Geometry14Renderer50& CutRenderer()
{
    Geometry14Renderer50& renderer = *Rig14(1).renderer50;
    static_cast<void>(renderer.SetPlaneImageSize(PLANE_A, kCutSide, kCutSide, kCutSide, kCutSide));
    static_cast<void>(renderer.SetTransform(PlaneTransform(kCutSide, BenchVolume(1))));
    static_cast<void>(renderer.BeginCutLine(0, 100, CUT_LINE_STRAIGHT));
    static_cast<void>(renderer.FinishCutLine(kCutSide - 1, 475));
    return renderer;
}

void BM_RenderCutPlaneA(benchmark::State& state)
{
    Geometry14Renderer50& renderer = CutRenderer();
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.RenderCutPlaneA(0));
    }
    // Reports the number of points actually on the cut, to compare with the 576 named in main's
    // label.
    state.counters["points"] = static_cast<double>(renderer.Cut().Points().size());
}
BENCHMARK(BM_RenderCutPlaneA)->Unit(benchmark::kMillisecond);

void BM_ReferenceCutPlaneA(benchmark::State& state)
{
    // The reference takes its points, first row and transform from the production renderer, so the
    // two runs differ in the sampling and not in how the line was traced.
    Geometry14Renderer50& renderer = CutRenderer();
    const Family14& rig = Rig14(1);
    std::vector<ReferenceCutPoint> points;
    for (const CutPoint& point : renderer.Cut().Points()) {
        // Converted to the reference's own point type before the loop, which keeps the conversion
        // untimed.
        points.push_back({point.X, point.Y, point.Continuation});
    }
    std::vector<uint8_t> grey;
    std::vector<uint8_t> second;
    for (auto _ : state) {
        ReferenceCut(rig.reference, VolumesOf(rig.grey), DATA_CODE_GREY, 2, false, renderer.Transform(),
                     PLANE_A, points, renderer.Cut().FirstRow(), 0, 0, kCutSide, kCutSide, true,
                     grey, second);
        benchmark::DoNotOptimize(grey.data());
    }
}
BENCHMARK(BM_ReferenceCutPlaneA)->Unit(benchmark::kMillisecond);

}  // namespace

// Runs the benchmarks first and prints the ratios afterwards from the times the reporter kept.
// When a filter on the command line leaves out one run of a pair, that ratio is not printed.
int main(int argc, char** argv)
{
    quadrel::bench::RatioReporter reporter;
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    for (const char* geometry : {"1", "2", "3", "4"}) {
        // The reference is the numerator, so a larger value means faster production code: 6 ms
        // against 2 ms prints 3.00 and just meets the goal.
        reporter.PrintRatio(std::string("mapping, geometry ") + geometry +
                                ": reference / production (goal >= 3)",
                            std::string("BM_MapReference/") + geometry,
                            std::string("BM_MapGroup4/") + geometry);
    }
    for (const char* side : {"576", "600", "192"}) {
        for (const char* geometry : {"1", "2"}) {
            for (const char* code : {"50", "52"}) {
                // Builds for example "576/1/52", in the argument order that PlaneArgs registers.
                const std::string args = std::string(side) + "/" + geometry + "/" + code;
                reporter.PrintRatio("plane A " + args + ": reference / production (goal >= 2.5)",
                                    "BM_ReferencePlaneA/" + args, "BM_RenderPlaneA/" + args);
            }
        }
    }
    reporter.PrintRatio("box volumes 128^3, code 52: reference / production (goal >= 2)",
                        "BM_ReferenceBoxVolumes", "BM_ExtractBoxVolumes");
    // Here production is the numerator, so the value tells how many times longer extraction takes
    // than merely copying the bytes, and lower is better.
    reporter.PrintRatio("box volumes 128^3, code 52: production / memcpy of their bytes",
                        "BM_ExtractBoxVolumes", "BM_BoxVolumesMemcpy");
    reporter.PrintRatio("cut plane A 576 points on 576^2: reference / production (goal >= 2)",
                        "BM_ReferenceCutPlaneA", "BM_RenderCutPlaneA");
    benchmark::Shutdown();
    return 0;
}
