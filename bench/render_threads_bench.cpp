// Every row-parallel pass on every core the process may use beside the same pass on one
// thread, in the same run: the Cartesian 3D view (modes 0 and 1 at 200 x 200, as
// the peers' comparison renders it), oblique and axial section planes at 576 x 576,
// one 128 x 128 tile and a page of 24 of them 7 voxels apart, a 128^3 box, the
// resampling of a 288 x 288 image to 576 x 576, the geometry-1 section plane and 3D
// view, and the five smoothing filters on 256 x 256 x 128 voxels (also beside a
// memcpy of the same bytes). The ratios at the end are the scaling: one thread / all
// threads; then the axis-aligned line path against the general walk of the same
// plane turned 0.6 degrees off the axes (the slices y = 128 and z = 128).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bench/BenchAcquisition.h"
#include "bench/BenchRatios.h"
#include "bench/CubeViewTransform.h"
#include "bench/FixtureBytes.h"
#include "engine/document/ParallelRows.h"
#include "engine/maths/GrayMap.h"
#include "engine/measure/VolumeFilter.h"
#include "engine/render/CartesianRenderer50.h"
#include "engine/render/ImageResampling.h"
#include "engine/render/geometry/Geometry14Renderer50.h"
#include "quadrel/msg3d.h"
#include "tests/engine/render/geometry/fixtures/ProbeFixtures.h"

namespace {

using namespace quadrel;

// The literal centres 128.0 in EllipsoidVolume, AxialPlane and SlicePlane are half of this edge,
// so a new value here has to be carried into them by hand.
constexpr int32_t kSide = 256;
// BM_Resample takes half of this as its source side, 576 / 2 = 288, so an even value keeps the
// enlargement at exactly two.
constexpr int32_t kPlane = 576;
constexpr int32_t kTile = 128;
constexpr int32_t kView = 200;

// The two runners every benchmark picks from by its thread argument (0 = all).
const ParallelRows& Runner(int64_t threads)
{
    // Function-local statics are built on the first call and last until exit, so a reference
    // returned here outlives each benchmark that passes it on.
    static const ParallelRows one(1);
    static const ParallelRows all(ParallelRows::UsableCores());
    // Only 1 picks the single-thread runner; every other value, not just 0, gets the one with all
    // usable cores.
    return threads == 1 ? one : all;
}

void ThreadArgs(benchmark::internal::Benchmark* benchmark)
{
    // The arguments show up in the run names as /1 and /0, the two suffixes main asks for. Wall
    // time is measured because the default CPU time covers the benchmark's own thread and would
    // miss the work done on others.
    benchmark->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// An ellipsoid whose brightness falls with depth, with a dark sphere inside and
// seeded speckle; faint noise outside.
std::vector<uint8_t> EllipsoidVolume()
{
    // One noise byte per voxel from a fixed seed, so each run of the program renders the same
    // volume.
    const std::vector<uint8_t> noise =
        bench::NoiseBytes(static_cast<size_t>(kSide) * kSide * kSide, 77u);
    std::vector<uint8_t> volume(noise.size());
    size_t i = 0;
    for (int32_t z = 0; z < kSide; ++z) {
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x, ++i) {
                // Each difference is divided by its semi-axis (110, 90 and 70 voxels), so the sum
                // of squares below is at most 1 exactly inside the ellipsoid.
                const double ex = (x - 128.0) / 110.0;
                const double ey = (y - 128.0) / 90.0;
                const double ez = (z - 128.0) / 70.0;
                const double dx = x - 150.0;
                const double dy = y - 120.0;
                const double dz = z - 128.0;
                // Outside the ellipsoid only the upper four bits of the noise remain, which gives
                // a background of 0 to 15.
                int32_t value = noise[i] >> 4;
                if (ex * ex + ey * ey + ez * ez <= 1.0) {
                    // 625 is 25 squared, so the dark sphere has a radius of 25 voxels. Elsewhere
                    // the base follows z: the ellipsoid spans z = 58 to 198, which gives 170 - 14
                    // = 156 down to 170 - 49 = 121.
                    const int32_t base = dx * dx + dy * dy + dz * dz < 625.0 ? 25 : 170 - z / 4;
                    // The speckle scales the base by 64/192 to 319/192, about a third to five
                    // thirds. A base of 156 becomes 52 with noise 0 and 259 with noise 255.
                    value = base * (64 + noise[i]) / 192;
                }
                // The speckle can lift a bright voxel past a byte, and without the clamp the cast
                // would wrap 259 round to 3.
                volume[i] = static_cast<uint8_t>(std::min(value, 255));
            }
        }
    }
    return volume;
}

// Members are built in this order and destroyed in reverse, so the frames exist before the
// renderer that is constructed on them and go after it. Header, volume and map sit beside the
// renderer to keep the pointers given to it valid for its whole life.
struct CartesianScene {
    std::vector<uint8_t> header = bench::CartesianHeader(kSide, DATA_CODE_GREY);
    std::vector<uint8_t> volume = EllipsoidVolume();
    GrayMap grayMap;
    FrameBlendState frames;
    CartesianRenderer50 renderer{frames};

    CartesianScene()
    {
        // The map is filled before its address goes to SetOpacityCurve further down.
        grayMap.Build(30, 255, 0.0, 1.0, 1.0);
        static_cast<void>(
            renderer.InitGeometry(header.data(), nullptr, 0, nullptr, 0, kSide, kSide, kSide));
        static_cast<void>(renderer.SetInputsGrey(volume.data(), nullptr));
        static_cast<void>(renderer.SetOpacityCurve(&grayMap, 0.02, 1.0));
    }
};

CartesianScene& Cartesian()
{
    // All Cartesian benchmarks share this one scene, which saves building the volume again.
    // Settings therefore carry over from one benchmark to the next, and each must set the runner,
    // sizes, transform, box and mode it depends on before its loop.
    static CartesianScene scene;
    return scene;
}

// Plane A across the middle slice at `side` pixels over the cube: axis-aligned,
// or turned `turn` radians about the view's y axis (enough to leave the line path).
ViewMatrix AxialPlane(int32_t side, double turn)
{
    // Dividing by side - 1 puts the first and last pixel on the first and last voxel: at 576
    // pixels the step is 255 / 575, about 0.443, and pixel 575 lands on voxel 255.
    const double s = static_cast<double>(kSide - 1) / (side - 1);
    const double c = std::cos(turn) * s;
    const double n = std::sin(turn) * s;
    // Read row by row, x = c * column + n * depth, y = 128 and z = s * line - n * column. With a
    // turn of 0 this leaves x and z each following one image axis; a turn of 0.01 shifts z by 255
    // * sin(0.01), about 2.55 voxels, across an image row.
    return {c, 0, n, 0, 0, 0, 0, 128.0, -n, s, 0, 0, 0, 0, 0, 1};
}

// Plane A on the slice z = 128 at `side` pixels over the cube (the peers' axial
// plane): image rows along x, lines along y; or its columns turned `turn` radians
// towards z (enough to leave the line path).
ViewMatrix SlicePlane(int32_t side, double turn)
{
    const double s = static_cast<double>(kSide - 1) / (side - 1);
    const double c = std::cos(turn) * s;
    const double n = std::sin(turn) * s;
    // Read row by row, x = c * column, y = s * line and z = 128 + n * column. The third column is
    // zero, so the depth passed to the render does not move this plane. A turn of 0.01 lets z
    // climb from 128 to about 130.55 along a row.
    return {c, 0, 0, 0, 0, s, 0, 0, n, 0, 0, 128.0, 0, 0, 0, 1};
}

// All set-up comes before the loop, so only RenderView is timed.
void BM_CartesianView(benchmark::State& state, int16_t mode)
{
    CartesianScene& scene = Cartesian();
    scene.renderer.SetParallelRows(Runner(state.range(0)));
    static_cast<void>(scene.renderer.SetPlaneImageSize(PLANE_3D, kView, kView, kView, kView));
    static_cast<void>(scene.renderer.SetTransform(bench::CubeViewTransform(kSide, kView)));
    // The box corners are inclusive: 0 to kView - 1 covers all 200 positions on each axis.
    scene.renderer.SetRenderBox(0, 0, 0, kView - 1, kView - 1, kView - 1);
    static_cast<void>(scene.renderer.SetRenderMode(mode));
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.renderer.RenderView(1));
    }
}
// The capture name becomes the second part of the run name, as in BM_CartesianView/Composite. Main
// spells these names out, so a rename here needs the same change there.
BENCHMARK_CAPTURE(BM_CartesianView, Composite, 0)->Apply(ThreadArgs);
BENCHMARK_CAPTURE(BM_CartesianView, Maximum, 1)->Apply(ThreadArgs);

// The two turned views exist for the comparison of walks: each is its axis-aligned partner tilted
// just enough to leave the line path, so both read nearly the same voxels.
enum class PlaneView { Oblique, Axial, AxialTurned, Slice, SliceTurned };

void BM_CartesianPlane(benchmark::State& state, int32_t side, PlaneView view)
{
    CartesianScene& scene = Cartesian();
    scene.renderer.SetParallelRows(Runner(state.range(0)));
    static_cast<void>(scene.renderer.SetPlaneImageSize(PLANE_A, side, side, side, side));
    // Picks the matrix for the view; the default branch serves both Slice and SliceTurned. The
    // turn of 0.01 radians is 0.57 degrees, the 0.6 degrees named in the ratios.
    const auto transform = [&] {
        switch (view) {
            case PlaneView::Oblique:
                return bench::CubeViewTransform(kSide, side);
            case PlaneView::Axial:
            case PlaneView::AxialTurned:
                return AxialPlane(side, view == PlaneView::Axial ? 0.0 : 0.01);
            default:
                return SlicePlane(side, view == PlaneView::Slice ? 0.0 : 0.01);
        }
    };
    static_cast<void>(scene.renderer.SetTransform(transform()));
    for (auto _ : state) {
        // The depth is the middle of the view, 288 for a side of 576 and 64 for the tile.
        benchmark::DoNotOptimize(scene.renderer.RenderPlaneA(0, static_cast<float>(side) * 0.5f));
    }
}
BENCHMARK_CAPTURE(BM_CartesianPlane, Oblique576, kPlane, PlaneView::Oblique)->Apply(ThreadArgs);
BENCHMARK_CAPTURE(BM_CartesianPlane, Axial576, kPlane, PlaneView::Axial)->Apply(ThreadArgs);
BENCHMARK_CAPTURE(BM_CartesianPlane, AxialTurned576, kPlane, PlaneView::AxialTurned)
    ->Apply(ThreadArgs);
BENCHMARK_CAPTURE(BM_CartesianPlane, Slice576, kPlane, PlaneView::Slice)->Apply(ThreadArgs);
BENCHMARK_CAPTURE(BM_CartesianPlane, SliceTurned576, kPlane, PlaneView::SliceTurned)
    ->Apply(ThreadArgs);
// The same oblique cut as Oblique576 with the transform made for 128 pixels, so it has about a
// twentieth of the pixels for the rows to share.
BENCHMARK_CAPTURE(BM_CartesianPlane, Tile128, kTile, PlaneView::Oblique)->Apply(ThreadArgs);

// The 24 tiles of a multi-slice page, one render each as the caller pages them:
// oblique planes 2 view units (7 voxels) apart along the view axis, so each tile
// reads other voxels than the one before.
void BM_CartesianTilePage(benchmark::State& state)
{
    constexpr int32_t kTiles = 24;
    CartesianScene& scene = Cartesian();
    scene.renderer.SetParallelRows(Runner(state.range(0)));
    static_cast<void>(scene.renderer.SetPlaneImageSize(PLANE_A, kTile, kTile, kTile, kTile));
    static_cast<void>(scene.renderer.SetTransform(bench::CubeViewTransform(kSide, kTile)));
    for (auto _ : state) {
        for (int32_t tile = 0; tile < kTiles; ++tile) {
            // The offsets run around the middle depth 64: tile 0 lies at 64 - 24 = 40, tile 12 at
            // 64 and tile 23 at 64 + 22 = 86. One iteration renders all 24, so the reported time
            // is for the page.
            const float depth =
                static_cast<float>(kTile) * 0.5f + 2.0f * static_cast<float>(tile - kTiles / 2);
            benchmark::DoNotOptimize(scene.renderer.RenderPlaneA(0, depth));
        }
    }
}
BENCHMARK(BM_CartesianTilePage)->Apply(ThreadArgs);

void BM_CartesianBox(benchmark::State& state)
{
    CartesianScene& scene = Cartesian();
    scene.renderer.SetParallelRows(Runner(state.range(0)));
    static_cast<void>(scene.renderer.SetTransform(bench::CubeViewTransform(kSide, kTile)));
    scene.renderer.SetRenderBox(0, 0, 0, kTile - 1, kTile - 1, kTile - 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.renderer.ExtractBoxVolumes());
    }
    // Runs once after the timing, so the extracted volumes do not stay with the shared renderer
    // while later benchmarks run.
    scene.renderer.FreeBoxVolumes();
}
BENCHMARK(BM_CartesianBox)->Apply(ThreadArgs);

void BM_Resample(benchmark::State& state)
{
    // Converting the first factor to size_t makes the product a size_t one: 288 * 288 = 82944
    // source bytes against 331776 in the destination.
    const std::vector<uint8_t> source = bench::NoiseBytes(size_t{kPlane / 2} * (kPlane / 2), 5u);
    std::vector<uint8_t> destination(size_t{kPlane} * kPlane);
    const ParallelRows& rows = Runner(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ResampleBilinear(source.data(), destination.data(), kPlane / 2,
                                                  kPlane / 2, kPlane, kPlane, rows));
    }
}
BENCHMARK(BM_Resample)->Apply(ThreadArgs);

// The renderer is constructed on the rig's frames, so the rig is declared first and destroyed
// last. The pointer stays empty until the constructor has filled the rig.
struct AcquisitionScene {
    geometry_test::ProbeRig rig;
    GrayMap grayMap;
    std::unique_ptr<Geometry14Renderer50> renderer;

    AcquisitionScene()
    {
        rig.volume = bench::BenchSized(geometry_test::StandardProbeVolume(1));
        // The dimensions are settled before VoxelBytes is asked, because the random channel below
        // is allocated with its answer.
        rig.volume.lines = bench::kBenchLines + 1;
        rig.volume.lineStep = 0.005;
        rig.volume.frameStep = 0.004;
        std::mt19937 random(3);
        const size_t bytes = rig.volume.VoxelBytes();
        rig.channels.grey = geometry_test::RandomBytes(bytes, random);
        // A separate copy with the same bytes, whose pointer Prepare receives as an argument of
        // its own.
        rig.extra = rig.channels.grey;
        renderer = std::make_unique<Geometry14Renderer50>(rig.frames);
        static_cast<void>(geometry_test::Prepare(*renderer, rig, DATA_CODE_GREY, rig.extra.data()));
        grayMap.Build(60, 255, 0.0, 1.0, 1.0);
        static_cast<void>(renderer->SetOpacityCurve(&grayMap, 0.02, 1.0));
    }
};

AcquisitionScene& Acquisition()
{
    static AcquisitionScene scene;
    return scene;
}

ViewMatrix AcquisitionTransform(int32_t side)
{
    // A new generator with the same seed on every call gives the same transform for a given side.
    // The one-thread and all-thread runs therefore render the same plane, without which their
    // ratio would mean little.
    std::mt19937 random(11);
    return geometry_test::RandomProbeTransform(random, side, Acquisition().rig.volume);
}

void BM_AcquisitionPlane(benchmark::State& state)
{
    AcquisitionScene& scene = Acquisition();
    scene.renderer->SetParallelRows(Runner(state.range(0)));
    static_cast<void>(scene.renderer->SetPlaneImageSize(PLANE_A, kPlane, kPlane, kPlane, kPlane));
    static_cast<void>(scene.renderer->SetTransform(AcquisitionTransform(kPlane)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.renderer->RenderPlaneA(0, kPlane * 0.5f));
    }
}
BENCHMARK(BM_AcquisitionPlane)->Apply(ThreadArgs);

void BM_AcquisitionView(benchmark::State& state)
{
    AcquisitionScene& scene = Acquisition();
    scene.renderer->SetParallelRows(Runner(state.range(0)));
    static_cast<void>(scene.renderer->SetPlaneImageSize(PLANE_3D, kView, kView, kView, kView));
    static_cast<void>(scene.renderer->SetTransform(AcquisitionTransform(kView)));
    scene.renderer->SetRenderBox(0, 0, 0, kView - 1, kView - 1, kView - 1);
    static_cast<void>(scene.renderer->SetRenderMode(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.renderer->RenderView(1));
    }
}
BENCHMARK(BM_AcquisitionView)->Apply(ThreadArgs);

// 256 x 256 x 128 voxels of noise, its header and a destination.
struct FilterScene {
    // Half as many slices as rows, so the volume holds 128 * 256 * 256 = 8388608 bytes.
    static constexpr int32_t kSlices = 128;
    std::vector<uint8_t> source =
        bench::NoiseBytes(static_cast<size_t>(kSlices) * kSide * kSide, 9u);
    // Sized from source, which must stay declared above it because members are initialised in
    // declaration order.
    std::vector<uint8_t> destination = std::vector<uint8_t>(source.size());
    std::vector<uint8_t> header = std::vector<uint8_t>(SCAN_INFO_BLOCK_BYTES, 0);

    FilterScene()
    {
        // The block starts zeroed and only these four fields are filled, all stored as doubles.
        // The voxel count has to stay the product of the other three.
        bench::PutDouble(header, INFO_FRAME_COUNT, kSlices);
        bench::PutDouble(header, INFO_LINE_COUNT, kSide);
        bench::PutDouble(header, INFO_SAMPLES_PER_LINE, kSide);
        bench::PutDouble(header, INFO_VOXEL_COUNT, static_cast<double>(source.size()));
    }
};

FilterScene& Filters()
{
    static FilterScene scene;
    return scene;
}

using FilterCall = uint32_t (VolumeFilter::*)(std::span<const uint8_t>, std::span<uint8_t>,
                                              std::span<const uint8_t>) const;

// The member pointer lets one body serve all five filters, which share a signature. The source is
// passed as a read-only span, so each iteration filters the same input.
void BM_Filter(benchmark::State& state, FilterCall call)
{
    FilterScene& scene = Filters();
    const VolumeFilter filter(Runner(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize((filter.*call)(scene.source, scene.destination, scene.header));
    }
}
BENCHMARK_CAPTURE(BM_Filter, Mean8, &VolumeFilter::Mean8)->Apply(ThreadArgs);
BENCHMARK_CAPTURE(BM_Filter, PackedSmoothA, &VolumeFilter::PackedSmoothA)->Apply(ThreadArgs);
BENCHMARK_CAPTURE(BM_Filter, Mean3x3x3, &VolumeFilter::Mean3x3x3)->Apply(ThreadArgs);
BENCHMARK_CAPTURE(BM_Filter, Mean5x5x5, &VolumeFilter::Mean5x5x5)->Apply(ThreadArgs);
BENCHMARK_CAPTURE(BM_Filter, PackedSmoothB, &VolumeFilter::PackedSmoothB)->Apply(ThreadArgs);

// Copies between the same two buffers that the filters use, so the ratios compare equal byte
// counts.
void BM_FilterMemcpy(benchmark::State& state)
{
    FilterScene& scene = Filters();
    for (auto _ : state) {
        std::memcpy(scene.destination.data(), scene.source.data(), scene.source.size());
        benchmark::DoNotOptimize(scene.destination.data());
    }
}
// Registered without ThreadArgs, so its name has no /1 or /0; main looks it up as it stands.
BENCHMARK(BM_FilterMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    quadrel::bench::RatioReporter reporter;
    // A failed run ends here with exit code 1 and prints no ratios.
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    const std::string all = " (" + std::to_string(ParallelRows::UsableCores()) + " threads)";
    // One thread goes on top, so larger is better: 40 ms on one thread and 10 ms on all gives 4.
    const auto scaling = [&](const std::string& run) {
        reporter.PrintRatio(run + ": one thread / all" + all, run + "/1", run + "/0");
    };
    // The turned planes are left out here, since they serve only the two path ratios that follow.
    for (const char* run :
         {"BM_CartesianView/Composite", "BM_CartesianView/Maximum", "BM_CartesianPlane/Oblique576",
          "BM_CartesianPlane/Axial576", "BM_CartesianPlane/Slice576", "BM_CartesianPlane/Tile128",
          "BM_CartesianTilePage", "BM_CartesianBox", "BM_Resample", "BM_AcquisitionPlane",
          "BM_AcquisitionView", "BM_Filter/Mean8", "BM_Filter/PackedSmoothA", "BM_Filter/Mean3x3x3",
          "BM_Filter/Mean5x5x5", "BM_Filter/PackedSmoothB"}) {
        scaling(run);
    }
    // The general walk goes on top, so a value above 1 is the gain of the line path. Both runs use
    // one thread to keep the scaling out of it.
    reporter.PrintRatio(
        "axial 576 (y = 128): general walk (turned 0.6 deg) / line path, one thread",
        "BM_CartesianPlane/AxialTurned576/1", "BM_CartesianPlane/Axial576/1");
    reporter.PrintRatio(
        "axial 576 (z = 128): general walk (turned 0.6 deg) / line path, one thread",
        "BM_CartesianPlane/SliceTurned576/1", "BM_CartesianPlane/Slice576/1");
    // These must match the capture names given to BM_Filter above.
    for (const char* filter :
         {"Mean8", "PackedSmoothA", "Mean3x3x3", "Mean5x5x5", "PackedSmoothB"}) {
        reporter.PrintRatio(std::string(filter) + ", one thread / memcpy",
                            std::string("BM_Filter/") + filter + "/1", "BM_FilterMemcpy");
    }
    benchmark::Shutdown();
    return 0;
}
