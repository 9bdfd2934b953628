// The two-channel Cartesian renderers against the scalar reference on the same
// inputs in the same run: 200^3 volumes of data code 51 (grey and colour) and 52
// (grey, gate and signed colour) with smooth coloured regions in a grey
// background, rotated 30/45/0 degrees into a 288 x 288 view (the volume's diagonal
// fills it; half the display side keeps the reference runs, one pass per mode and
// family, within a few seconds), box = the whole view. Also 576 x 576 colour planes
// against the grey plane on the same volume. The ratios are printed at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRatios.h"
#include "bench/CubeViewTransform.h"
#include "bench/FixtureBytes.h"
#include "engine/maths/GrayMap.h"
#include "engine/maths/ViewMatrix.h"
#include "engine/render/CartesianRenderer51.h"
#include "engine/render/CartesianRenderer52.h"
#include "quadrel/msg3d.h"
#include "tests/reference/CartesianColorReference.h"

namespace {

using namespace quadrel;

// Builds one synthetic set of grey, colour, gate and signed channels and lets two scenes, one per
// data code, render from it. Each scene configures a renderer and a reference description with the
// same values, and thin wrapper functions bind a scene to a generic timing loop so that macros can
// register them by mode. The plane benchmarks reuse these scenes at a larger image size and don't
// depend on the render mode. The channels are shared by pointer, so they must stay unchanged once
// built.
constexpr int32_t kSide = 200;
constexpr int32_t kView = 288;
constexpr int32_t kPlane = 576;

// A grey background with noise and two smooth grey blobs; three smooth coloured
// regions that set the colour, gate and signed channels (two on the high side,
// one on the low side).
struct Volumes {
    std::vector<uint8_t> grey;
    std::vector<uint8_t> color;
    std::vector<uint8_t> gate;
    std::vector<uint8_t> signedColor;

    Volumes()
    {
        struct Region {
            double x, y, z, radius, strength;
        };
        const Region greyBlobs[] = {{100, 100, 100, 80, 150}, {60, 140, 120, 40, 200}};
        const Region colorRegions[] = {
            {90, 80, 110, 35, 230}, {140, 120, 70, 30, 200}, {70, 150, 150, 25, -180}};
        const size_t voxels = static_cast<size_t>(kSide) * kSide * kSide;
        grey.resize(voxels);
        color.resize(voxels);
        gate.resize(voxels);
        signedColor.resize(voxels);
        std::mt19937 noise(20261212u);
        size_t i = 0;
        const auto falloff = [](const Region& region, int32_t x, int32_t y, int32_t z) {
            const double dx = x - region.x;
            const double dy = y - region.y;
            const double dz = z - region.z;
            // Gives 1 at the centre, 0 at the radius and negative values beyond, without clamping;
            // callers have to deal with the negative part. In the first colour region, 21 voxels
            // from the centre with radius 35 give 1 - 441 / 1225 = 0.64.
            return 1.0 - (dx * dx + dy * dy + dz * dz) / (region.radius * region.radius);
        };
        for (int32_t z = 0; z < kSide; ++z) {
            for (int32_t y = 0; y < kSide; ++y) {
                for (int32_t x = 0; x < kSide; ++x, ++i) {
                    // The top four bits of a draw give 0 to 15, so the background lies between 20
                    // and 35.
                    double g = 20.0 + static_cast<double>(noise() >> 28);
                    for (const Region& blob : greyBlobs) {
                        // Taking the maximum also discards the negative fall-off outside a blob,
                        // so grey never drops below the background.
                        g = std::max(g, blob.strength * falloff(blob, x, y, z));
                    }
                    double c = 0.0;
                    for (const Region& region : colorRegions) {
                        const double t = falloff(region, x, y, z);
                        // Where regions overlap the strongest one wins, compared by magnitude so
                        // that the negative region can win too. The test for t > 0 is essential:
                        // outside a region the fall-off grows more negative with distance and
                        // would otherwise count as a strong colour of the opposite sign.
                        if (t > 0.0 && std::abs(region.strength * t) > std::abs(c)) {
                            c = region.strength * t;
                        }
                    }
                    // Converting a double that doesn't fit in a byte is undefined in C++, hence
                    // the cap at 255 before the cast.
                    grey[i] = static_cast<uint8_t>(std::min(g, 255.0));
                    color[i] = static_cast<uint8_t>(std::min(std::abs(c), 255.0));
                    // The gate depends on c itself and not on the stored byte, so it is 255 even
                    // at the rim of a region, where the colour is truncated to 0.
                    gate[i] = static_cast<uint8_t>(c != 0.0 ? 255 : 0);
                    // Positive colour maps to 128 and up, negative to 127 and down, and no colour
                    // to 128. With c = 147.2 the signed byte is 128 + 73.3, stored as 201; with c
                    // = -180 it is 127 - 89.6, stored as 37, while the colour channel holds 180.
                    const double s =
                        c > 0.0 ? 128.0 + c * 127.0 / 255.0 : 127.0 + c * 127.0 / 255.0;
                    signedColor[i] = static_cast<uint8_t>(c == 0.0 ? 128.0 : s);
                }
            }
        }
    }
};

const Volumes& TheVolumes()
{
    // Both scenes draw on this one copy, so the two codes are measured on the same grey data. It
    // is finished before the first scene is, and so outlives both at exit.
    static const Volumes volumes;
    return volumes;
}

// One renderer of a family with its reference scene, set up identically.
template <typename Renderer>
struct Scene {
    bool isSigned;
    std::vector<uint8_t> header;
    ViewMatrix transform = quadrel::bench::CubeViewTransform(kSide, kView);
    GrayMap grayMap;
    FrameBlendState frames;
    Renderer renderer{frames};
    reference::ColorScene reference;
    reference::ColorImages images;

    explicit Scene(bool signedFamily)
        : isSigned(signedFamily),
          header(quadrel::bench::CartesianHeader(
              kSide, signedFamily ? DATA_CODE_GREY_SIGNED : DATA_CODE_GREY_COLOR))
    {
        const Volumes& v = TheVolumes();
        // The casts drop const from data that both scenes share. A write through one of these
        // pointers would alter the input of the other family and of the references.
        auto* grey = const_cast<uint8_t*>(v.grey.data());
        // In the signed family this pointer carries the gate channel, although it keeps the name
        // color; the colour itself then comes from the signed channel.
        auto* color = const_cast<uint8_t*>(isSigned ? v.gate.data() : v.color.data());
        auto* signedColor = const_cast<uint8_t*>(v.signedColor.data());
        grayMap.Build(40, 200, 0.0, 1.0, 1.0);
        static_cast<void>(
            renderer.InitGeometry(header.data(), nullptr, 0, nullptr, 0, kSide, kSide, kSide));
        if (isSigned) {
            static_cast<void>(renderer.SetInputsSignedColor(grey, nullptr, color, signedColor));
        } else {
            static_cast<void>(renderer.SetInputsColor(grey, nullptr, color));
        }
        static_cast<void>(renderer.SetTransform(transform));
        renderer.SetRenderBox(0, 0, 0, kView - 1, kView - 1, kView - 1);
        static_cast<void>(renderer.SetPlaneImageSize(PLANE_3D, kView, kView, kView, kView));
        // The plane image has its own size, 576 x 576, and leaves the 288 x 288 3D view untouched
        // by the plane benchmarks.
        static_cast<void>(renderer.SetPlaneImageSize(PLANE_A, kPlane, kPlane, kPlane, kPlane));
        static_cast<void>(renderer.SetOpacityCurve(&grayMap, 0.0, 1.0));
        renderer.SetThresholds(8, 255);
        static_cast<void>(renderer.SetColorOpacityRange(30, 220));
        static_cast<void>(renderer.SetColorExponent(1.0));

        // The values below repeat the renderer settings above: threshold 8, colour range 30 to 220
        // and exponent 1.0. They have to be changed in pairs, or the two sides no longer do the
        // same work.
        reference.signedFamily = isSigned;
        reference.grey = grey;
        reference.color = color;
        reference.signedColor = signedColor;
        reference.nx = reference.ny = reference.nz = kSide;
        reference.sliceSize = kSide * kSide;
        reference.transform = transform;
        reference.x0 = reference.y0 = reference.z0 = 0;
        reference.x1 = reference.y1 = reference.z1 = kView - 1;
        reference.width = reference.height = kView;
        reference.opacity = grayMap.Entries();
        reference.threshold = 8;
        reference.colorStart = 30;
        reference.colorEnd = 220;
        reference.colorExponent = 1.0;
        // All four outputs are sized here once, 288 * 288 = 82944 bytes each, so the reference's
        // timing loop doesn't include this allocation.
        for (auto* image :
             {&images.primary, &images.companion, &images.colorPrimary, &images.colorCompanion}) {
            image->assign(static_cast<size_t>(kView) * kView, 0);
        }
    }
};

Scene<CartesianRenderer51>& Scene51()
{
    // The flag must agree with the renderer type, because it selects the header's data code and
    // which input setter is called.
    static Scene<CartesianRenderer51> scene(false);
    return scene;
}

Scene<CartesianRenderer52>& Scene52()
{
    static Scene<CartesianRenderer52> scene(true);
    return scene;
}

template <typename Renderer>
void Production(benchmark::State& state, Scene<Renderer>& scene, int16_t mode, uint32_t flags)
{
    // Set for each run, since all modes of a family share one renderer.
    static_cast<void>(scene.renderer.SetRenderMode(mode));
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.renderer.RenderView(flags));
    }
}

template <typename Renderer>
void Reference(benchmark::State& state, Scene<Renderer>& scene, int16_t mode, uint32_t flags)
{
    scene.reference.mode = mode;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reference::RenderColorView(scene.reference, flags, scene.images));
    }
}

void Production51(benchmark::State& state, int16_t mode, uint32_t flags)
{
    // The scene is fetched when the benchmark runs, so registration at start-up builds nothing.
    Production(state, Scene51(), mode, flags);
}
void Reference51(benchmark::State& state, int16_t mode, uint32_t flags)
{
    Reference(state, Scene51(), mode, flags);
}
void Production52(benchmark::State& state, int16_t mode, uint32_t flags)
{
    Production(state, Scene52(), mode, flags);
}
void Reference52(benchmark::State& state, int16_t mode, uint32_t flags)
{
    Reference(state, Scene52(), mode, flags);
}

// The argument is pasted into the case name, so it has to be a literal number: 20 gives
// "Production51/Mode20" and its three siblings, all in full quality. The last line has no
// semicolon because the place of use supplies it.
#define COLOR_MODE_BENCHMARKS(mode)                                                       \
    BENCHMARK_CAPTURE(Production51, Mode##mode, mode, 1u)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(Reference51, Mode##mode, mode, 1u)->Unit(benchmark::kMillisecond);  \
    BENCHMARK_CAPTURE(Production52, Mode##mode, mode, 1u)->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(Reference52, Mode##mode, mode, 1u)->Unit(benchmark::kMillisecond)

COLOR_MODE_BENCHMARKS(20);
COLOR_MODE_BENCHMARKS(21);
COLOR_MODE_BENCHMARKS(22);
COLOR_MODE_BENCHMARKS(25);
COLOR_MODE_BENCHMARKS(26);
COLOR_MODE_BENCHMARKS(27);
COLOR_MODE_BENCHMARKS(28);
COLOR_MODE_BENCHMARKS(29);
// Preview is timed for production alone and is compared with the full Mode25 cases from the macro.
BENCHMARK_CAPTURE(Production51, Mode25Preview, 25, 0u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Production52, Mode25Preview, 25, 0u)->Unit(benchmark::kMillisecond);

// ---- Planes: the colour planes against the grey renderer's plane -------------

void ColorPlane51(benchmark::State& state)
{
    auto& scene = Scene51();
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.renderer.RenderPlaneA(0, 100.0f));
    }
}

void ColorPlane52(benchmark::State& state)
{
    auto& scene = Scene52();
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.renderer.RenderPlaneA(0, 100.0f));
    }
}

void GreyPlane(benchmark::State& state)
{
    auto& scene = Scene51();
    CartesianRenderer50& grey = scene.renderer;
    for (auto _ : state) {
        // The qualified name calls the base class's version directly, even if the function is
        // virtual. This gives the grey plane on the same object, volume and image size as
        // ColorPlane51, so the ratio shows the cost of the colour.
        benchmark::DoNotOptimize(grey.CartesianRenderer50::RenderPlaneA(0, 100.0f));
    }
}

BENCHMARK(ColorPlane51)->Unit(benchmark::kMicrosecond);
BENCHMARK(ColorPlane52)->Unit(benchmark::kMicrosecond);
BENCHMARK(GreyPlane)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    quadrel::bench::RatioReporter reporter;
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    for (const char* family : {"51", "52"}) {
        // This list must match the macro lines above, as each entry looks up a reference and a
        // production result for both codes.
        for (const int mode : {20, 21, 22, 25, 26, 27, 28, 29}) {
            // Modes 21 and 22 of code 51 carry the higher goal of 3, the other combinations 2. The
            // conversion to std::string is needed because == on two C strings would compare
            // addresses.
            const bool marches = std::string(family) == "51" && (mode == 21 || mode == 22);
            const std::string name = "/Mode" + std::to_string(mode);
            reporter.PrintRatio(
                std::string("code ") + family + " mode " + std::to_string(mode) +
                    " full: reference / production (goal >= " + (marches ? "3" : "2") + ")",
                std::string("Reference") + family + name,
                std::string("Production") + family + name);
        }
        reporter.PrintRatio(
            std::string("code ") + family + " mode 25 preview / full, production (goal <= 0.35)",
            std::string("Production") + family + "/Mode25Preview",
            std::string("Production") + family + "/Mode25");
    }
    // Both colour planes are divided by the same grey time, which was measured on the code 51
    // scene.
    reporter.PrintRatio("code 51 colour plane / grey plane (goal <= 2)", "ColorPlane51",
                        "GreyPlane");
    reporter.PrintRatio("code 52 colour plane / grey plane (goal <= 2)", "ColorPlane52",
                        "GreyPlane");
    benchmark::Shutdown();
    return 0;
}
