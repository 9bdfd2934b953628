// The mappings of acquisition geometries 1-4 and the section planes of the two
// families on an acquisition of 150 frames x 201 lines x 256 samples, each beside
// its scalar reference from the test tree in the same run.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/render/geometry/Geometry14Renderer50.h"
#include "engine/render/geometry/Geometry14Renderer52.h"
#include "engine/render/geometry/Geometry23Renderer50.h"
#include "engine/render/geometry/Geometry23Renderer52.h"
#include "tests/engine/render/geometry/ProbeReference.h"
#include "tests/engine/render/geometry/fixtures/ProbeFixtures.h"

namespace {

using namespace quadrel;
using namespace quadrel::geometry_test;

ProbeVolume BenchVolume(int32_t geometry)
{
    ProbeVolume volume = StandardProbeVolume(geometry);
    volume.frames = 150;
    volume.lines = 201;
    volume.samples = 256;
    volume.lineStep = 0.005;
    volume.frameStep = 0.004;
    volume.dims = geometry == 2 || geometry == 3 ? 150 : 256;
    return volume;
}

// A renderer of each data code on the volume of one geometry, built once.
template <typename R50, typename R52>
struct FamilyRig {
    ProbeRig grey;
    ProbeRig signedColor;
    std::unique_ptr<R50> renderer50;
    std::unique_ptr<R52> renderer52;
    ProbeReferenceInputs reference;

    explicit FamilyRig(int32_t geometry)
    {
        std::mt19937 random(static_cast<uint32_t>(geometry));
        for (ProbeRig* rig : {&grey, &signedColor}) {
            rig->volume = BenchVolume(geometry);
            const size_t bytes = rig->volume.VoxelBytes();
            rig->channels = {RandomBytes(bytes, random), RandomBytes(bytes, random, 5),
                             RandomBytes(bytes, random)};
        }
        renderer50 = std::make_unique<R50>(grey.frames);
        renderer52 = std::make_unique<R52>(signedColor.frames);
        static_cast<void>(Prepare(*renderer50, grey, DATA_CODE_GREY));
        static_cast<void>(Prepare(*renderer52, signedColor, DATA_CODE_GREY_SIGNED));
        reference = ProbeInputsOf(*renderer50, grey.volume);
    }
};

using Family14 = FamilyRig<Geometry14Renderer50, Geometry14Renderer52>;
using Family23 = FamilyRig<Geometry23Renderer50, Geometry23Renderer52>;

Family14& Rig14(int32_t geometry)
{
    static Family14 one(1);
    static Family14 four(4);
    return geometry == 1 ? one : four;
}

Family23& Rig23(int32_t geometry)
{
    static Family23 two(2);
    static Family23 three(3);
    return geometry == 2 ? two : three;
}

ProbeReferenceInputs ReferenceOf(int32_t geometry)
{
    return geometry == 1 || geometry == 4 ? Rig14(geometry).reference
                                          : Rig23(geometry).reference;
}

std::vector<Point4> MappingPoints()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-60.0f, 60.0f);
    std::uniform_real_distribution<float> y(-40.0f, 40.0f);
    std::uniform_real_distribution<float> z(-10.0f, 300.0f);
    std::vector<Point4> points(16384);
    for (Point4& p : points) {
        for (size_t lane = 0; lane < 4; ++lane) {
            p.x[lane] = x(random);
            p.y[lane] = y(random);
            p.z[lane] = z(random);
        }
    }
    return points;
}

template <typename Mapping>
void RunMapping(benchmark::State& state, const Mapping& mapping)
{
    const std::vector<Point4> points = MappingPoints();
    MappedGroup4 group;
    for (auto _ : state) {
        for (const Point4& p : points) {
            mapping.MapGroup4(p, group);
            benchmark::DoNotOptimize(group);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()) * 4);
}

void BM_MapGroup4(benchmark::State& state)
{
    const auto geometry = static_cast<int32_t>(state.range(0));
    if (geometry == 1 || geometry == 4) {
        RunMapping(state, Rig14(geometry).renderer50->SamplingMapping());
    } else {
        RunMapping(state, Rig23(geometry).renderer50->SamplingMapping());
    }
}
BENCHMARK(BM_MapGroup4)->DenseRange(1, 4);

void BM_MapReference(benchmark::State& state)
{
    const ProbeReferenceInputs in = ReferenceOf(static_cast<int32_t>(state.range(0)));
    const std::vector<Point4> points = MappingPoints();
    for (auto _ : state) {
        for (const Point4& p : points) {
            for (size_t lane = 0; lane < 4; ++lane) {
                benchmark::DoNotOptimize(ReferenceProbeMap(in, p.x[lane], p.y[lane], p.z[lane]));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()) * 4);
}
BENCHMARK(BM_MapReference)->DenseRange(1, 4);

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
    static_cast<void>(renderer->SetPlaneImageSize(PLANE_A, side, side, side, side));
    static_cast<void>(renderer->SetTransform(PlaneTransform(side, volume)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer->RenderPlaneA(0, static_cast<float>(side - 1) * 0.5f));
    }
}

void BM_ReferencePlaneA(benchmark::State& state)
{
    const auto side = static_cast<int32_t>(state.range(0));
    const auto geometry = static_cast<int32_t>(state.range(1));
    const bool signedColor = state.range(2) == DATA_CODE_GREY_SIGNED;
    const ProbeReferenceInputs in = ReferenceOf(geometry);
    const ProbeRig& rig = geometry == 1 ? (signedColor ? Rig14(1).signedColor
                                                       : Rig14(1).grey)
                                        : (signedColor ? Rig23(2).signedColor
                                                       : Rig23(2).grey);
    std::vector<uint8_t> grey(static_cast<size_t>(side) * static_cast<size_t>(side));
    std::vector<uint8_t> second(grey.size());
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
    benchmark->ArgsProduct({{576, 600, 192}, {1, 2}, {DATA_CODE_GREY, DATA_CODE_GREY_SIGNED}});
}
BENCHMARK(BM_RenderPlaneA)->Apply(PlaneArgs);
BENCHMARK(BM_ReferencePlaneA)->Apply(PlaneArgs);

}  // namespace

BENCHMARK_MAIN();
