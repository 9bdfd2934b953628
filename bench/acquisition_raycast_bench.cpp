// The 3D views of the geometry 1-4 families on acquisitions of 150 frames x 200
// lines x 256 samples, beside the scalar reference ray caster of the test tree in
// the same run: grey modes 0, 1, 3, 4 and 17 on a sparse geometry-1 volume, modes 0
// and 1 on a uniform one, mode 0 on sparse geometry-2 and geometry-3 volumes, and
// the two-channel modes 20, 22, 25 and 28 of codes 51 and 52; each in full quality
// and preview. The 3D image is 100 x 100 and the box 256 steps deep, so that one
// pass of every case stays short.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchAcquisition.h"
#include "bench/BenchRatios.h"
#include "engine/maths/GrayMap.h"
#include "engine/render/geometry/Geometry14Renderer50.h"
#include "engine/render/geometry/Geometry14Renderer51.h"
#include "engine/render/geometry/Geometry14Renderer52.h"
#include "engine/render/geometry/Geometry23Renderer50.h"
#include "tests/reference/geometry/ProbeRayReference.h"
#include "tests/engine/render/geometry/fixtures/ProbeFixtures.h"

namespace {

using namespace quadrel;
using namespace quadrel::geometry_test;

// Times each case twice over one shared scene, once through the production renderer and once
// through the scalar reference, and then prints the quotients. Cases are registered from main
// under names built by one function, and the same names are used afterwards to look up the
// results. A scene is built on first use and kept for the whole run: it sets up a renderer and
// then fills the reference inputs partly by reading the renderer's settings back, so the order
// inside its constructor matters. Cases that share a scene differ only in render mode and quality,
// which each run sets for itself.
constexpr int32_t kSide = 100;
constexpr int32_t kDepth = 256;

ProbeVolume BenchVolume(int32_t geometry)
{
    ProbeVolume volume = bench::BenchSized(ProbeVolume{});
    volume.geometry = geometry;
    volume.lineStep = 0.005;
    volume.frameStep = 0.005;
    return volume;
}

// Rays along Z through the middle of the acquisition.
ViewMatrix ViewTransform(int32_t geometry)
{
    // With the vectors taken as the steps per image x, per image y and per ray step, pixel (50,
    // 50) starts at 1.2 * 50 - 60 = 0 and 0.8 * 50 - 40 = 0, so the image is centred on the axis.
    // The 0.02 tilts the rays slightly: over 255 steps they drift by 5.1 in x.
    const double start = geometry == 1 ? 12.0 : 8.0;
    return MakeTransform({1.2, 0, 0}, {0, 0.8, 0}, {0.02, 0, 1.0}, {-60, -40, start});
}

// One renderer on one acquisition, with every view setting of the bench.
template <typename R>
struct Scene {
    // Members are destroyed in reverse order, so the renderer goes before the rig and the map it
    // was set up with. The reference inputs hold raw pointers into the rig's buffers, so those
    // buffers must not be resized once the constructor is done.
    ProbeRig rig;
    GrayMap map;
    std::unique_ptr<R> renderer;
    ProbeReferenceInputs mapping;
    ProbeRayInputs reference;

    Scene(int32_t geometry, int32_t dataCode, bool sparse)
    {
        rig.volume = BenchVolume(geometry);
        const size_t bytes = rig.volume.VoxelBytes();
        // The seed depends only on geometry and data code, so a scene has the same voxels in each
        // run and timings stay comparable.
        std::mt19937 random(static_cast<uint32_t>(geometry * 10 + dataCode));
        const auto fill = [&](std::vector<uint8_t>& voxels, uint32_t modulo) {
            voxels.resize(bytes);
            for (auto& v : voxels) {
                const uint32_t r = random();
                // In a sparse volume the low three bits decide whether a voxel is set, about one
                // in eight, and the value comes from the bits above the lowest eight, so the two
                // don't influence each other. For r = 0x12C08 the low bits are 0 and r >> 8 is
                // 300, which gives 44 with modulo 256 and 0 with modulo 6.
                v = sparse && (r & 7) != 0 ? 0 : static_cast<uint8_t>((r >> 8) % modulo);
            }
        };
        if (sparse) {
            fill(rig.channels.grey, 256);
        } else {
            rig.channels.grey.assign(bytes, 120);
        }
        rig.extra = rig.channels.grey;
        if (dataCode != DATA_CODE_GREY) {
            // The colour channel of the signed code holds only the values 0 to 5, that of the
            // other colour code the full byte range. This runs after the grey fill on the same
            // generator, so changing the order changes the voxels.
            fill(rig.channels.color, dataCode == DATA_CODE_GREY_SIGNED ? 6 : 256);
            fill(rig.channels.signedColor, 256);
        }
        renderer = std::make_unique<R>(rig.frames);
        static_cast<void>(Prepare(*renderer, rig, dataCode, rig.extra.data()));
        static_cast<void>(renderer->SetPlaneImageSize(PLANE_3D, kSide, kSide, kSide, kSide));
        static_cast<void>(renderer->SetTransform(ViewTransform(geometry)));
        // The box ends are inclusive: 0 to 99 across the image and 0 to 255 in depth, which gives
        // the 256 steps. The reference gets the same ends below.
        renderer->SetRenderBox(0, 0, 0, kSide - 1, kSide - 1, kDepth - 1);
        // The map has to be built before its address is handed to the renderer, since the opacity
        // table is read back from there further down.
        map.Build(60, 255, 0.0, 1.0, 0.6);
        static_cast<void>(renderer->SetOpacityCurve(&map, 0.02, 1.0));
        static_cast<void>(renderer->SetColorOpacityRange(20, 255));
        mapping = ProbeInputsOf(rig.volume);
        // Geometries 1 and 4 share one reference family; the others used here, 2 and 3, share the
        // second.
        reference.family = geometry == 1 || geometry == 4 ? ProbeFamily::G14 : ProbeFamily::G23;
        reference.grey = rig.channels.grey.data();
        reference.extra = rig.extra.data();
        reference.color = rig.channels.color.data();
        reference.signedColor = rig.channels.signedColor.data();
        reference.volumeBytes = static_cast<int64_t>(bytes);
        reference.matrix = ViewTransform(geometry);
        reference.x1 = kSide - 1;
        reference.y1 = kSide - 1;
        reference.z1 = kDepth - 1;
        reference.width = kSide;
        reference.height = kSide;
        // These values are read back from the renderer instead of being repeated, so both sides
        // cast rays with the same table, thresholds and colour range. The reads must stay after
        // the setters above, or the reference would get the settings from before them.
        reference.opacity = renderer->GetOpacityTable();
        reference.opacityFloor = renderer->OpacityCurveWeight();
        reference.sampleThreshold = renderer->SampleThreshold();
        reference.colorRangeStart = renderer->ColorOpacityStart();
        reference.colorRangeEnd = renderer->ColorOpacityEnd();
        reference.colorExponent = renderer->ColorExponent();
    }
};

Scene<Geometry14Renderer50>& SparseG1()
{
    // Built on the first call, which comes from inside a benchmark but ahead of its timing loop.
    // Set-up is therefore not timed, and a case that is filtered out doesn't build its scene.
    static Scene<Geometry14Renderer50> scene(1, DATA_CODE_GREY, true);
    return scene;
}

Scene<Geometry14Renderer50>& UniformG1()
{
    static Scene<Geometry14Renderer50> scene(1, DATA_CODE_GREY, false);
    return scene;
}

Scene<Geometry23Renderer50>& SparseG23(int32_t geometry)
{
    // Both statics are initialised on the first call whichever geometry is asked for, so the first
    // of the two cases to run pays for both volumes.
    static Scene<Geometry23Renderer50> two(2, DATA_CODE_GREY, true);
    static Scene<Geometry23Renderer50> three(3, DATA_CODE_GREY, true);
    return geometry == 2 ? two : three;
}

Scene<Geometry14Renderer51>& Color51()
{
    static Scene<Geometry14Renderer51> scene(1, DATA_CODE_GREY_COLOR, true);
    return scene;
}

Scene<Geometry14Renderer52>& Color52()
{
    static Scene<Geometry14Renderer52> scene(1, DATA_CODE_GREY_SIGNED, true);
    return scene;
}

std::string CaseName(const std::string& scene, int mode, bool preview)
{
    // Registration and the ratio lookup in main both go through here, for example
    // "G1Sparse/Mode17Preview", so a change of format can't separate them.
    return scene + "/Mode" + std::to_string(mode) + (preview ? "Preview" : "Full");
}

// The renderer's own 3D view of the case.
template <typename S>
void RegisterProduction(const std::string& name, S& (*scene)(), int mode, bool preview)
{
    // The lambda runs long after this function has returned, so it captures by value. It holds the
    // scene function and not a scene, which keeps construction until the case runs.
    benchmark::RegisterBenchmark(("Production/" + CaseName(name, mode, preview)).c_str(),
                                 [scene, mode, preview](benchmark::State& state) {
                                     auto& s = scene();
                                     // Set at the start of each run because the scene is shared
                                     // and the previous case may have left another mode.
                                     static_cast<void>(s.renderer->SetRenderMode(static_cast<int16_t>(mode)));
                                     for (auto _ : state) {
                                         benchmark::DoNotOptimize(s.renderer->RenderView(preview ? 0 : 1));
                                     }
                                 })
        ->Unit(benchmark::kMillisecond);
}

template <typename S>
void RegisterGrey(const std::string& name, S& (*scene)(), int mode)
{
    // Each grey case yields four benchmarks: production and reference in full quality, then both
    // in preview.
    for (const bool preview : {false, true}) {
        RegisterProduction(name, scene, mode, preview);
        benchmark::RegisterBenchmark(("Reference/" + CaseName(name, mode, preview)).c_str(),
                                     [scene, mode, preview](benchmark::State& state) {
                                         auto& s = scene();
                                         // The output images are allocated once outside the loop,
                                         // so that only the ray casting is timed.
                                         std::vector<uint8_t> a(kSide * kSide);
                                         std::vector<uint8_t> b(kSide * kSide);
                                         for (auto _ : state) {
                                             ReferenceProbeGreyView(s.mapping, s.reference, mode, preview,
                                                                    a.data(), b.data());
                                             benchmark::DoNotOptimize(a.data());
                                         }
                                     })
            ->Unit(benchmark::kMillisecond);
    }
}

template <typename S>
void RegisterColor(const std::string& name, S& (*scene)(), int dataCode, int mode)
{
    // Unlike the grey reference, the colour one is told the data code and fills four images; on
    // the production side the renderer type in S settles the code.
    for (const bool preview : {false, true}) {
        RegisterProduction(name, scene, mode, preview);
        benchmark::RegisterBenchmark(
            ("Reference/" + CaseName(name, mode, preview)).c_str(),
            [scene, dataCode, mode, preview](benchmark::State& state) {
                auto& s = scene();
                const ProbeRayInputs& in = s.reference;
                std::array<std::vector<uint8_t>, 4> images;
                std::array<uint8_t*, 4> pointers{};
                for (size_t i = 0; i < 4; ++i) {
                    images[i].resize(kSide * kSide);
                    // Taken after the resize, which would otherwise leave the pointer stale.
                    pointers[i] = images[i].data();
                }
                for (auto _ : state) {
                    ReferenceProbeColorView(s.mapping, in, dataCode, mode, preview, pointers);
                    benchmark::DoNotOptimize(pointers[0]);
                }
            })
            ->Unit(benchmark::kMillisecond);
    }
}

// The register functions take a scene function without parameters, so the geometry is bound here.
Scene<Geometry23Renderer50>& SparseG2() { return SparseG23(2); }
Scene<Geometry23Renderer50>& SparseG3() { return SparseG23(3); }

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<int> greyModes{0, 1, 3, 4, 17};
    for (const int mode : greyModes) {
        RegisterGrey("G1Sparse", &SparseG1, mode);
    }
    RegisterGrey("G1Uniform", &UniformG1, 0);
    RegisterGrey("G1Uniform", &UniformG1, 1);
    RegisterGrey("G2Sparse", &SparseG2, 0);
    RegisterGrey("G3Sparse", &SparseG3, 0);
    const std::vector<int> colorModes{20, 22, 25, 28};
    for (const int mode : colorModes) {
        RegisterColor("G1Code51", &Color51, DATA_CODE_GREY_COLOR, mode);
        RegisterColor("G1Code52", &Color52, DATA_CODE_GREY_SIGNED, mode);
    }
    quadrel::bench::RatioReporter reporter;
    // When the run reports failure, no ratios are printed and the exit code is 1.
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    // Prints three lines per case: reference over production in full quality and in preview, where
    // larger is better, and preview over full, where smaller is better. A reference of 50 ms
    // against a production time of 20 ms gives 2.5 and meets the goal of 2.
    const auto both = [&](const std::string& scene, int mode) {
        for (const bool preview : {false, true}) {
            const std::string name = CaseName(scene, mode, preview);
            reporter.PrintRatio(name + ": reference / production (goal >= 2)", "Reference/" + name,
                                "Production/" + name);
        }
        reporter.PrintRatio(CaseName(scene, mode, true) + " / full, production (goal <= 0.35)",
                            "Production/" + CaseName(scene, mode, true),
                            "Production/" + CaseName(scene, mode, false));
    };
    // These calls must mirror the registrations above, since a ratio needs both of its benchmarks
    // to have run under the same names.
    for (const int mode : greyModes) {
        both("G1Sparse", mode);
    }
    both("G1Uniform", 0);
    both("G1Uniform", 1);
    both("G2Sparse", 0);
    both("G3Sparse", 0);
    for (const int mode : colorModes) {
        both("G1Code51", mode);
        both("G1Code52", mode);
    }
    benchmark::Shutdown();
    return 0;
}
