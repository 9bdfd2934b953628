// The view geometry's share of a multi-slice tile: the call sequence the
// engine makes for every tile of a pass (reset, rotation, zoom, pan, in-plane
// move, the three plane matrices, the slice centre), against a naive
// trilinear resample of one 192 x 192 plane of a 256^3 volume, which stands
// in for the plane render that sequence sets up. Goal: the sequence costs at
// most 1% of the resample.

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchRatios.h"
#include "bench/FixtureBytes.h"
#include "engine/document/InfoBlock.h"
#include "engine/glview/ViewGeometry.h"
#include "engine/maths/CheckedConversion.h"
#include "engine/maths/ViewMatrix.h"
#include "quadrel/msg3d.h"

namespace {

constexpr int32_t kVolumeSide = 256;
constexpr int32_t kTileSide = 192;

// The header is declared first so that it is destroyed last: geometry is given its raw pointer in
// MakeScene, and members are destroyed in reverse order.
struct Scene {
    std::unique_ptr<quadrel::ScanInfoBlock> header = std::make_unique<quadrel::ScanInfoBlock>();
    quadrel::ViewGeometry geometry;
};

// A Cartesian 256^3 volume with all views at tile size, centred on the volume centre.
std::unique_ptr<Scene> MakeScene()
{
    auto scene = std::make_unique<Scene>();
    scene->header->WriteDouble(INFO_GRID_FLAG, 0.0);
    // Midpoint of the voxel indices 0 to 255, which is 127.5 and not 128.
    const double centre = (kVolumeSide - 1) * 0.5;
    scene->geometry.SetViewOffset(centre, centre, centre);
    // The && chain stops at the first refusal, so the header is attached only once the volume
    // dimensions are accepted, and no view is sized after a failure.
    bool ready = scene->geometry.SetVolumeDims(kVolumeSide, kVolumeSide, kVolumeSide) == ERR_OK &&
                 scene->geometry.AttachVolumeHeader(scene->header.get()) == ERR_OK;
    for (const int32_t view : {70, 71, 72, 73}) {
        ready = ready && scene->geometry.SetViewSize(view, kTileSide, kTileSide) == ERR_OK;
    }
    // A refused set-up gives a null pointer, which both benchmarks test before they touch the
    // scene.
    return ready ? std::move(scene) : nullptr;
}

// One tile's calls; returns the plane-70 matrix and its depth through the arguments.
bool RunTileSequence(quadrel::ViewGeometry& geometry, int32_t tile, quadrel::ViewMatrix& planeA,
                     double& depth)
{
    // The angle changes from tile to tile and wraps after seven: tiles 0 to 6 give 0 to 30, tile 7
    // gives 0 again, tile 9 gives 10.
    const double angle = 5.0 * (tile % 7);
    geometry.ResetRotation();
    // A failing call cuts the rest of the sequence short, so a false result also means that less
    // work was timed. Callers must drop such a run instead of reporting it.
    bool ok = geometry.RotatePlanes(1, angle) == ERR_OK &&
              geometry.SetVolumeRotationStep(1, angle) == ERR_OK &&
              geometry.SetZoom(1.25) == ERR_OK && geometry.Translate(1, tile % 24) == ERR_OK &&
              geometry.MoveCentreInPlane(70, 40, -20, 1) == ERR_OK;
    // Zeroed here because the DoNotOptimize calls below use both matrices even when a failure has
    // skipped the calls that fill them.
    quadrel::ViewMatrix planeB{};
    quadrel::ViewMatrix planeC{};
    ok = ok && geometry.BuildViewMatrix(0, 70, planeA) == ERR_OK &&
         geometry.BuildViewMatrix(0, 71, planeB) == ERR_OK &&
         geometry.BuildViewMatrix(0, 72, planeC) == ERR_OK &&
         geometry.GetSliceCentre(70, depth) == ERR_OK;
    // Nothing else reads these two planes; without this the compiler could treat their results as
    // unused and drop work that belongs to the measured sequence.
    benchmark::DoNotOptimize(planeB);
    benchmark::DoNotOptimize(planeC);
    return ok;
}

// Builds the 16,777,216 bytes on the first call and hands out the same vector afterwards, so
// repeated runs of the benchmark function don't generate it again.
const std::vector<uint8_t>& Volume()
{
    static const std::vector<uint8_t> volume = quadrel::bench::NoiseBytes(
        static_cast<size_t>(kVolumeSide) * kVolumeSide * kVolumeSide, 20240611u);
    return volume;
}

// x runs fastest, then y, then z: (1, 2, 3) is at (3 * 256 + 2) * 256 + 1 = 197121. Each
// coordinate must be within 0 to 255, which the range test in Sample ensures.
uint8_t Voxel(const std::vector<uint8_t>& volume, int32_t x, int32_t y, int32_t z)
{
    return volume[(static_cast<size_t>(z) * kVolumeSide + static_cast<size_t>(y)) * kVolumeSide +
                  static_cast<size_t>(x)];
}

// Trilinear sample at a model position in doubles; 0 outside the volume.
double Sample(const std::vector<uint8_t>& volume, double x, double y, double z)
{
    const double last = kVolumeSide - 1;
    // The upper bound is strict because the loop below also reads the neighbour at +1: x = 254.9
    // reads columns 254 and 255, while x = 255.0 already counts as outside. Written as a negated
    // "inside" test, it also sends NaN to the 0 result.
    if (!(x >= 0.0 && y >= 0.0 && z >= 0.0 && x < last && y < last && z < last)) {
        return 0.0;
    }
    // Truncation equals floor here since the coordinates are known to be non-negative, so the
    // fractions below fall in [0, 1).
    const int32_t x0 = quadrel::TruncToInt32(x).value_or(0);
    const int32_t y0 = quadrel::TruncToInt32(y).value_or(0);
    const int32_t z0 = quadrel::TruncToInt32(z).value_or(0);
    const double fx = x - x0;
    const double fy = y - y0;
    const double fz = z - z0;
    double value = 0.0;
    // The three low bits of corner choose the near or far neighbour on x, y and z: corner 5
    // (binary 101) is far in x, near in y, far in z.
    for (int32_t corner = 0; corner < 8; ++corner) {
        const int32_t dx = corner & 1;
        const int32_t dy = (corner >> 1) & 1;
        const int32_t dz = (corner >> 2) & 1;
        // The eight weights add up to 1. With fx = 0.25, fy = 0.5 and fz = 0, corner 0 weighs 0.75
        // * 0.5 * 1 = 0.375 and the four far-z corners weigh nothing.
        const double weight =
            (dx != 0 ? fx : 1.0 - fx) * (dy != 0 ? fy : 1.0 - fy) * (dz != 0 ? fz : 1.0 - fz);
        value += weight * Voxel(volume, x0 + dx, y0 + dy, z0 + dz);
    }
    return value;
}

// The plane across z: pixel (column, row) at the given depth through the matrix.
void ResamplePlane(const std::vector<uint8_t>& volume, const quadrel::ViewMatrix& matrix,
                   double depth, std::vector<uint8_t>& image)
{
    for (int32_t row = 0; row < kTileSide; ++row) {
        for (int32_t column = 0; column < kTileSide; ++column) {
            const std::array<double, 3> view = {static_cast<double>(column),
                                                static_cast<double>(row), depth};
            std::array<double, 3> model{};
            for (size_t axis = 0; axis < 3; ++axis) {
                // The matrix is read as rows of four, three factors and then an offset: model y
                // comes from elements 4 to 7, with 7 added unscaled.
                model[axis] = matrix[axis * 4] * view[0] + matrix[axis * 4 + 1] * view[1] +
                              matrix[axis * 4 + 2] * view[2] + matrix[axis * 4 + 3];
            }
            const double value = Sample(volume, model[0], model[1], model[2]);
            // Adding 0.5 before truncating rounds to nearest, so 99.6 becomes 100. A sample is a
            // weighted mean of bytes, so even 255 + 0.5 truncates to 255 and fits.
            image[static_cast<size_t>(row) * kTileSide + static_cast<size_t>(column)] =
                static_cast<uint8_t>(quadrel::TruncToInt32(value + 0.5).value_or(0));
        }
    }
}

void BM_TileSequence(benchmark::State& state)
{
    const std::unique_ptr<Scene> scene = MakeScene();
    if (!scene) {
        state.SkipWithError("the view geometry refused the set-up");
        return;
    }
    quadrel::ViewMatrix planeA{};
    double depth = 0.0;
    int32_t tile = 0;
    for (auto _ : state) {
        if (!RunTileSequence(scene->geometry, tile, planeA, depth)) {
            state.SkipWithError("a view geometry call failed");
            break;
        }
        benchmark::DoNotOptimize(planeA);
        benchmark::DoNotOptimize(depth);
        // Cycles through 0 to 23 on one geometry object, so each iteration starts from the state
        // its predecessor left, as in a pass over 24 tiles.
        tile = (tile + 1) % 24;
    }
}
BENCHMARK(BM_TileSequence);

// Only the resample is timed. The matrix and depth come from a single run of the sequence for tile
// 3 (angle 15, pan 3), and the volume is fetched before the loop so its generation stays out of
// the result.
void BM_PlaneResample(benchmark::State& state)
{
    const std::vector<uint8_t>& volume = Volume();
    const std::unique_ptr<Scene> scene = MakeScene();
    quadrel::ViewMatrix planeA{};
    double depth = 0.0;
    // The null test must come first, since the second operand dereferences scene.
    if (!scene || !RunTileSequence(scene->geometry, 3, planeA, depth)) {
        state.SkipWithError("the view geometry refused the set-up");
        return;
    }
    std::vector<uint8_t> image(static_cast<size_t>(kTileSide) * kTileSide);
    for (auto _ : state) {
        ResamplePlane(volume, planeA, depth, image);
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlaneResample);

}  // namespace

int main(int argc, char** argv)
{
    quadrel::bench::RatioReporter reporter;
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    // The slower benchmark is the numerator here, so larger is better: a share of 1% or less for
    // the sequence is the same as a ratio of 100 or more.
    reporter.PrintRatio("plane resample / tile sequence (goal >= 100)", "BM_PlaneResample",
                        "BM_TileSequence");
    benchmark::Shutdown();
    return 0;
}
