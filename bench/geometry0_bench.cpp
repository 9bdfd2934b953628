// The geometry-0 mapping, the section planes, the cut plane and the 3D views on an
// acquisition of 150 frames x 200 lines x 256 samples. The mapping, plane A and the
// cut plane run beside their scalar references from the test tree in the same run;
// the 3D view (grey modes, and two-channel modes of the signed-colour class) runs in
// full quality and preview beside its reference.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchAcquisition.h"
#include "bench/BenchRatios.h"
#include "bench/MappingRuns.h"
#include "engine/maths/GrayMap.h"
#include "engine/render/geometry/Geometry0Mapping.h"
#include "engine/render/geometry/Geometry0Renderer50.h"
#include "engine/render/geometry/Geometry0Renderer52.h"
#include "tests/reference/geometry/Geometry0ColorRayReference.h"
#include "tests/reference/geometry/Geometry0RayReference.h"
#include "tests/reference/geometry/Geometry0Reference.h"
#include "tests/reference/geometry/Geometry0VolumeReference.h"
#include "tests/engine/render/geometry/fixtures/Geometry0Fixtures.h"

namespace {

using namespace quadrel;
using namespace quadrel::geometry_test;

// The frame step is overridden after the shared bench size is applied, and both renderer classes
// and the scalar reference take their geometry from here, so one edit moves them together.
Geometry0Volume BenchVolume()
{
    Geometry0Volume volume = bench::BenchSized(Geometry0Volume{});
    volume.frameStep = 0.004;
    return volume;
}

// One renderer of each class on the bench volume, built once.
struct BenchRig {
    // The rigs are declared before the renderers built from their frames. Members are destroyed in
    // reverse order, so each renderer goes before its rig.
    RendererRig grey;
    RendererRig signedColor;
    std::unique_ptr<Geometry0Renderer50> renderer50;
    std::unique_ptr<Geometry0Renderer52> renderer52;
    GrayMap map;
    // Built from the grey rig's volume alone. It serves the signed-colour runs too, because both
    // rigs hold the same volume.
    ReferenceMappingInputs reference;

    BenchRig()
    {
        // Both rigs must have their volume before any voxels are drawn: the signed-colour channels
        // below are sized from the grey rig's volume.
        for (RendererRig* rig : {&grey, &signedColor}) {
            rig->volume = BenchVolume();
        }
        grey.channels.grey = RandomVoxels(grey.volume, 1);
        // The grey channel is shared in content with the grey rig, so the code 50 and code 52 runs
        // sample the same grey voxels. Seeds 2 and 3 keep the other two channels different from it
        // and from each other.
        signedColor.channels = {grey.channels.grey, RandomVoxels(grey.volume, 2),
                                RandomVoxels(grey.volume, 3)};
        renderer50 = std::make_unique<Geometry0Renderer50>(grey.frames);
        renderer52 = std::make_unique<Geometry0Renderer52>(signedColor.frames);
        static_cast<void>(Prepare(*renderer50, grey, DATA_CODE_GREY));
        static_cast<void>(Prepare(*renderer52, signedColor, DATA_CODE_GREY_SIGNED));
        map.Build(60, 255, 0.0, 1.0, 2.0);
        // Only the grey renderer gets a curve here. The signed-colour one gets its opacity range
        // in BM_RenderColorView.
        static_cast<void>(renderer50->SetOpacityCurve(&map, 0.02, 1.0));
        reference = ReferenceInputsOf(grey.volume);
    }
};

// Built on the first call, which each benchmark makes before its timed loop, so the set-up stays
// out of the figures. The renderers keep their settings from one benchmark to the next, so a
// render benchmark has to set its own image size and transform first.
BenchRig& Rig()
{
    static BenchRig rig;
    return rig;
}

// A plane through the fan, pixel = 0.4 units.
ViewMatrix PlaneTransform(int32_t side)
{
    // The scale shrinks as the side grows, so the plane covers the same extent at either size: 0.4
    // x 576 = 230.4 units, and at 600 the step is 0.384, again 230.4. The 600 runs therefore add
    // pixels, not area.
    const double s = 0.4 * 576.0 / side;
    return MakeTransform({s, 0, 0}, {0, s * 0.25, 0}, {0, 0, s}, {-100, -20, 20});
}

// Shared by both mapping benchmarks. Their ratio means something only while the two draw their
// points from the same box.
constexpr bench::PointBox kMappingBox{-110.0f, 110.0f, -60.0f, 60.0f, -10.0f, 280.0f};

void BM_MapGroup4(benchmark::State& state)
{
    // The production constants are derived from the prepared renderer together with the reference
    // inputs, so both sides map the same geometry.
    const Geometry0Mapping mapping(MappingConstantsOf(*Rig().renderer50, Rig().reference));
    bench::MapGroups(state, mapping, bench::MappingPoints(kMappingBox));
}
BENCHMARK(BM_MapGroup4);

void BM_MapReference(benchmark::State& state)
{
    const ReferenceMappingInputs& in = Rig().reference;
    // The reference maps one point per call, where the production side works on groups.
    bench::MapPoints(
        state, [&in](float x, float y, float z) { return ReferenceMap(in, x, y, z); },
        bench::MappingPoints(kMappingBox));
}
BENCHMARK(BM_MapReference);

void BM_RenderPlaneA(benchmark::State& state)
{
    const auto side = static_cast<int32_t>(state.range(0));
    const bool signedColor = state.range(1) == DATA_CODE_GREY_SIGNED;
    // The two renderers are different classes, so the conditional needs one operand cast to the
    // base; the other then converts to it.
    VolumeRendererBase& renderer = signedColor ? static_cast<VolumeRendererBase&>(*Rig().renderer52)
                                               : *Rig().renderer50;
    static_cast<void>(renderer.SetPlaneImageSize(PLANE_A, side, side, side, side));
    static_cast<void>(renderer.SetTransform(PlaneTransform(side)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.RenderPlaneA(0, 0.0f));
    }
}
// The argument pair is image side, then data code, and it becomes part of the run's name, as in
// BM_RenderPlaneA/576/50. The ratios in main look runs up by that name, so a changed pair must
// change there and in BM_ReferencePlaneA as well.
BENCHMARK(BM_RenderPlaneA)->Args({576, 50})->Args({600, 50})->Args({576, 52})->Args({600, 52});

void BM_ReferencePlaneA(benchmark::State& state)
{
    const auto side = static_cast<int32_t>(state.range(0));
    const bool signedColor = state.range(1) == DATA_CODE_GREY_SIGNED;
    // The rig fills only the grey channel for code 50, so this choice and the channel selector
    // passed below must agree.
    const Channels& channels = signedColor ? Rig().signedColor.channels : Rig().grey.channels;
    std::vector<uint8_t> grey(static_cast<size_t>(side) * static_cast<size_t>(side));
    std::vector<uint8_t> second(grey.size());
    const ViewMatrix matrix = PlaneTransform(side);
    for (auto _ : state) {
        ReferencePlane(Rig().reference,
                       signedColor ? ReferenceChannels::Signed : ReferenceChannels::Grey,
                       channels.grey.data(), channels.color.data(), channels.signedColor.data(), 2,
                       false, matrix, PLANE_A, 0.0f, side, side, grey.data(), second.data());
        benchmark::DoNotOptimize(grey.data());
    }
}
BENCHMARK(BM_ReferencePlaneA)->Args({576, 50})->Args({600, 50})->Args({576, 52})->Args({600, 52});

// A slanted cut line of 576 points down plane A, every third point averaged.
ReferenceCutLine CutLine576()
{
    ReferenceCutLine line;
    for (int32_t i = 0; i < 576; ++i) {
        // Integer division moves x one pixel every three rows, so the line runs from (100, 0) to
        // (291, 575) and stays inside the 576 x 576 image. The flag is 1 at i = 0, 3, 6 and so on,
        // 192 points in all.
        line.points.push_back({100 + i / 3, i, static_cast<uint8_t>(i % 3 == 0 ? 1 : 0)});
    }
    return line;
}

// The cut line on plane A, against its scalar reference and the plane's own render.
void BM_RenderCutPlaneA(benchmark::State& state)
{
    Geometry0Renderer50& renderer = *Rig().renderer50;
    static_cast<void>(renderer.SetPlaneImageSize(PLANE_A, 576, 576, 576, 576));
    static_cast<void>(renderer.SetTransform(PlaneTransform(576)));
    std::vector<CutLinePoint> points;
    // The loop binds to a member of the returned temporary, which keeps the whole line alive until
    // the loop ends.
    for (const ReferenceCutPoint& p : CutLine576().points) {
        points.push_back({p.x, p.y, p.flag});
    }
    // The view holds a pointer into the vector, so points must not grow or go away while the line
    // is in use.
    const CutLineView line{points.data(), points.size(), 0, 1, 0, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.RenderCutPlane(PLANE_A, line));
    }
}
BENCHMARK(BM_RenderCutPlaneA);

void BM_ReferenceCutPlaneA(benchmark::State& state)
{
    const ReferenceMappingInputs in = Rig().reference;
    // The lambda captures its own copy of the inputs, so the acquisition does not depend on the
    // local one.
    const ReferenceAcquisition acquisition{
        [in](float x, float y, float z) { return ReferenceMap(in, x, y, z); }, in.sampleCount,
        in.frameStride};
    // Only the grey volume is given, which fits the Grey selector below; the second output image
    // is null for the same reason.
    const ReferenceVolumes volumes{Rig().grey.channels.grey.data(), nullptr, nullptr, nullptr};
    const ReferenceCutLine line = CutLine576();
    const ViewMatrix matrix = PlaneTransform(576);
    std::vector<uint8_t> grey(576 * 576);
    for (auto _ : state) {
        ReferenceCutPlane(acquisition, ReferenceChannels::Grey, volumes, 2, false, matrix, PLANE_A,
                          line, 576, 576, grey.data(), nullptr);
        benchmark::DoNotOptimize(grey.data());
    }
}
BENCHMARK(BM_ReferenceCutPlaneA);

// Used by the production and reference views of both classes, so each pair looks at the volume
// from the same pose.
ViewMatrix ViewTransform()
{
    return MakeTransform({1, 0, 0}, {0, 0.25, 0}, {0.05, 0, 0.9}, {-100, -25, 15});
}

// The 3D view, 200 x 200, box depth 256, by mode and quality.
void BM_RenderView(benchmark::State& state)
{
    Geometry0Renderer50& renderer = *Rig().renderer50;
    static_cast<void>(renderer.SetPlaneImageSize(PLANE_3D, 200, 200, 200, 200));
    static_cast<void>(renderer.SetTransform(ViewTransform()));
    // The box corners are inclusive: 0 to 199 covers the 200 pixels of a side, and 0 to 255 gives
    // the depth of 256.
    renderer.SetRenderBox(0, 0, 0, 199, 199, 255);
    static_cast<void>(renderer.SetRenderMode(static_cast<int16_t>(state.range(0))));
    // The second argument goes straight in as the flags: 1 is full quality, 0 is preview.
    const auto flags = static_cast<uint32_t>(state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.RenderView(flags));
    }
}
// Five modes by two qualities make ten runs, named like BM_RenderView/17/0. The mode list is
// repeated in BM_ReferenceView and in main, and the three must match.
BENCHMARK(BM_RenderView)
    ->ArgsProduct({{0, 1, 3, 4, 17}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

void BM_ReferenceView(benchmark::State& state)
{
    Geometry0Renderer50& renderer = *Rig().renderer50;
    ReferenceRayInputs in;
    in.grey = Rig().grey.channels.grey.data();
    in.extra = in.grey;
    in.matrix = ViewTransform();
    in.x1 = 199;
    in.y1 = 199;
    in.z1 = 255;
    in.width = 200;
    in.height = 200;
    // The table and threshold are read from the production renderer, so both sides shade with the
    // same opacity curve and differ only in how they cast the rays.
    in.opacity = renderer.GetOpacityTable();
    in.opacityThreshold = renderer.OpacityCurveWeight();
    std::vector<uint8_t> primary(200 * 200);
    std::vector<uint8_t> companion(200 * 200);
    const auto mode = static_cast<int>(state.range(0));
    // Inverse of the production flag: the argument 0 selects preview.
    const bool preview = state.range(1) == 0;
    for (auto _ : state) {
        ReferenceRayView(Rig().reference, in, mode, preview, primary.data(), companion.data());
        benchmark::DoNotOptimize(primary.data());
    }
}
BENCHMARK(BM_ReferenceView)->ArgsProduct({{0, 1, 3, 4, 17}, {1, 0}})->Unit(benchmark::kMillisecond);

// The two-channel 3D view of the signed-colour class, 200 x 200, box depth 256,
// by mode and quality, beside its scalar reference.
void BM_RenderColorView(benchmark::State& state)
{
    Geometry0Renderer52& renderer = *Rig().renderer52;
    static_cast<void>(renderer.SetPlaneImageSize(PLANE_3D, 200, 200, 200, 200));
    static_cast<void>(renderer.SetTransform(ViewTransform()));
    // The reference repeats the start, 20, as a literal and reads the end back from the renderer,
    // so a new start must be changed in both places.
    static_cast<void>(renderer.SetColorOpacityRange(20, 255));
    renderer.SetRenderBox(0, 0, 0, 199, 199, 255);
    static_cast<void>(renderer.SetRenderMode(static_cast<int16_t>(state.range(0))));
    const auto flags = static_cast<uint32_t>(state.range(1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.RenderView(flags));
    }
}
BENCHMARK(BM_RenderColorView)
    ->ArgsProduct({{20, 22, 25, 28}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

void BM_ReferenceColorView(benchmark::State& state)
{
    const Geometry0Renderer52& renderer = *Rig().renderer52;
    const Channels& channels = Rig().signedColor.channels;
    ReferenceColorInputs in;
    in.grey = channels.grey.data();
    in.color = channels.color.data();
    in.signedColor = channels.signedColor.data();
    in.matrix = ViewTransform();
    in.x1 = 199;
    in.y1 = 199;
    in.z1 = 255;
    in.width = 200;
    in.height = 200;
    in.opacity = renderer.GetOpacityTable();
    in.lowThreshold = renderer.SampleThreshold();
    in.userStart = 20;
    in.userExponent = renderer.ColorExponent();
    // This is the end that BM_RenderColorView, registered earlier, sets on the shared renderer.
    in.colorRangeEnd = renderer.ColorOpacityEnd();
    std::array<std::vector<uint8_t>, 4> images;
    std::array<uint8_t*, 4> pointers{};
    for (size_t i = 0; i < 4; ++i) {
        // Each image is sized before its address is taken, because a later resize could move the
        // buffer and leave the pointer stale.
        images[i].resize(200 * 200);
        pointers[i] = images[i].data();
    }
    const auto mode = static_cast<int>(state.range(0));
    const bool preview = state.range(1) == 0;
    for (auto _ : state) {
        ReferenceColorView(Rig().reference, in, DATA_CODE_GREY_SIGNED, mode, preview, pointers);
        benchmark::DoNotOptimize(pointers[0]);
    }
}
BENCHMARK(BM_ReferenceColorView)
    ->ArgsProduct({{20, 22, 25, 28}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    quadrel::bench::RatioReporter reporter;
    // A failed run leaves before any ratio is printed, with exit code 1.
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    // The first name is the numerator. With the reference on top, a larger figure means faster
    // production code.
    reporter.PrintRatio("mapping: reference / production (goal >= 3)", "BM_MapReference",
                        "BM_MapGroup4");
    for (const char* plane : {"576/50", "600/50", "576/52", "600/52"}) {
        reporter.PrintRatio(std::string("plane A ") + plane + ": reference / production (goal >= 2.5)",
                            std::string("BM_ReferencePlaneA/") + plane,
                            std::string("BM_RenderPlaneA/") + plane);
    }
    reporter.PrintRatio("cut plane A: reference / production (goal >= 2)",
                        "BM_ReferenceCutPlaneA", "BM_RenderCutPlaneA");
    // Both sides are production runs on the grey renderer with the same transform, so this shows
    // what the cut costs relative to the whole plane. It has no goal.
    reporter.PrintRatio("cut plane A / plane A, 576 x 576", "BM_RenderCutPlaneA",
                        "BM_RenderPlaneA/576/50");
    // Builds the run names from the kind and mode: "View" with 17 at full quality compares
    // BM_ReferenceView/17/1 with BM_RenderView/17/1. The kind must therefore match the benchmark
    // function names.
    const auto view = [&](const std::string& kind, int mode) {
        const std::string m = std::to_string(mode);
        for (const char* quality : {"1", "0"}) {
            reporter.PrintRatio("mode " + m + (quality[0] == '1' ? " full" : " preview") +
                                    ": reference / production (goal >= 2)",
                                "BM_Reference" + kind + "/" + m + "/" + quality,
                                "BM_Render" + kind + "/" + m + "/" + quality);
        }
        // Here smaller is better: 0.35 means a preview takes at most 35% of the time of a full
        // frame.
        reporter.PrintRatio("mode " + m + " preview / full, production (goal <= 0.35)",
                            "BM_Render" + kind + "/" + m + "/0", "BM_Render" + kind + "/" + m + "/1");
    };
    for (const int mode : {0, 1, 3, 4, 17}) {
        view("View", mode);
    }
    for (const int mode : {20, 22, 25, 28}) {
        view("ColorView", mode);
    }
    benchmark::Shutdown();
    return 0;
}
