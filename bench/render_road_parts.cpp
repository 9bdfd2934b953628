// The smoothing filters, the filter levels and a section plane of the render
// road, each against its baseline measured in the same run.
//
// Filters: every filter and levels 48, 64 and 80 on a seeded 256^3 volume and on
// one of 256 x 256 x 250 (a row length the packed filters finish with their
// scalar tail). The baseline is the time a memcpy of the volume takes, i.e. the
// time to stream the bytes a filter cannot avoid touching: its source once and
// its destination once (a level: once per routine). The filters keep no
// intermediate volume, only a few slices of partial sums that stay in cache, so
// they add no intermediate passes to that count. Goals: at most 3x the baseline
// for Mean8, Mean3x3x3 and PackedSmoothA, at most 4x for Mean5x5x5 and
// PackedSmoothB. Each filter reports the peak heap its call allocates.
//
// Plane: plane A of a 576 x 576 view through the 256^3 volume, rotated 30/45/0
// degrees, against a naive resampler (double positions per pixel, float
// trilinear interpolation). Goal: at least 2x faster. The ratio to a memcpy of
// the 576 x 576 image is printed too.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "bench/BenchRatios.h"
#include "bench/CubeViewTransform.h"
#include "bench/FixtureBytes.h"
#include "engine/maths/ViewMatrix.h"
#include "engine/measure/VolumeFilter.h"
#include "engine/render/CartesianRenderer50.h"
#include "quadrel/msg3d.h"

// ---- Heap accounting: live and peak bytes of everything allocated with new ------

namespace {

std::atomic<size_t> gLiveBytes{0};
std::atomic<size_t> gPeakBytes{0};
// A header in front of each block remembers its size (16 bytes keeps alignment).
constexpr size_t kHeaderBytes = 16;

void* CountedAllocate(std::size_t size)
{
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeaderBytes));
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    std::memcpy(block, &size, sizeof(size));
    const size_t live = gLiveBytes.fetch_add(size) + size;
    size_t peak = gPeakBytes.load();
    while (live > peak && !gPeakBytes.compare_exchange_weak(peak, live)) {
    }
    return block + kHeaderBytes;
}

void CountedFree(void* memory) noexcept
{
    if (memory == nullptr) {
        return;
    }
    auto* block = static_cast<unsigned char*>(memory) - kHeaderBytes;
    size_t size = 0;
    std::memcpy(&size, block, sizeof(size));
    gLiveBytes.fetch_sub(size);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size)
{
    return CountedAllocate(size);
}

void* operator new[](std::size_t size)
{
    return CountedAllocate(size);
}

void operator delete(void* memory) noexcept
{
    CountedFree(memory);
}

void operator delete[](void* memory) noexcept
{
    CountedFree(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    CountedFree(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    CountedFree(memory);
}

namespace {

using namespace quadrel;

constexpr int32_t kSide = 256;
constexpr int32_t kShortRow = 250;
constexpr int32_t kView = 576;

// ---- Filter volumes ---------------------------------------------------------------

struct FilterVolume {
    std::vector<uint8_t> header = std::vector<uint8_t>(SCAN_INFO_BLOCK_BYTES, 0);
    std::vector<uint8_t> source;
    std::vector<uint8_t> work1;
    std::vector<uint8_t> work2;

    explicit FilterVolume(int32_t rowLength)
    {
        bench::PutDouble(header, INFO_FRAME_COUNT, kSide);
        bench::PutDouble(header, INFO_LINE_COUNT, kSide);
        bench::PutDouble(header, INFO_SAMPLES_PER_LINE, rowLength);
        const size_t voxels = static_cast<size_t>(kSide) * kSide * static_cast<size_t>(rowLength);
        bench::PutDouble(header, INFO_VOXEL_COUNT, static_cast<double>(voxels));
        source = bench::NoiseBytes(voxels, 20240607u + static_cast<uint32_t>(rowLength));
        work1.assign(voxels, 0);
        work2.assign(voxels, 0);
    }
};

FilterVolume& Volume(int32_t rowLength)
{
    static FilterVolume cube(kSide);
    static FilterVolume shortRows(kShortRow);
    return rowLength == kSide ? cube : shortRows;
}

enum class Routine { Mean8, Mean3x3x3, Mean5x5x5, PackedSmoothA, PackedSmoothB };

// Each routine with its goal against a memcpy of the volume, the levels, and
// the two volumes they run on.
struct FilterCase {
    const char* name;
    Routine routine;
    const char* goal;
};
constexpr FilterCase kFilters[] = {{"Mean8", Routine::Mean8, "<= 3"},
                                   {"Mean3x3x3", Routine::Mean3x3x3, "<= 3"},
                                   {"Mean5x5x5", Routine::Mean5x5x5, "<= 4"},
                                   {"PackedSmoothA", Routine::PackedSmoothA, "<= 3"},
                                   {"PackedSmoothB", Routine::PackedSmoothB, "<= 4"}};
constexpr int32_t kLevels[] = {48, 64, 80};
struct VolumeCase {
    const char* name;
    int32_t rowLength;
};
constexpr VolumeCase kVolumes[] = {{"Cube", kSide}, {"W250", kShortRow}};

uint32_t RunRoutine(const VolumeFilter& filter, Routine routine, FilterVolume& volume)
{
    switch (routine) {
        case Routine::Mean8:
            return filter.Mean8(volume.source, volume.work1, volume.header);
        case Routine::Mean3x3x3:
            return filter.Mean3x3x3(volume.source, volume.work1, volume.header);
        case Routine::Mean5x5x5:
            return filter.Mean5x5x5(volume.source, volume.work1, volume.header);
        case Routine::PackedSmoothA:
            return filter.PackedSmoothA(volume.source, volume.work1, volume.header);
        case Routine::PackedSmoothB:
            return filter.PackedSmoothB(volume.source, volume.work1, volume.header);
    }
    return 0;
}

void MemcpyVolume(benchmark::State& state, int32_t rowLength)
{
    FilterVolume& volume = Volume(rowLength);
    for (auto _ : state) {
        std::memcpy(volume.work1.data(), volume.source.data(), volume.source.size());
        benchmark::DoNotOptimize(volume.work1.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(volume.source.size()));
}

// Heap the first call allocates beyond what is live before it, in MiB.
template <typename Call>
double PeakMiB(Call call)
{
    const size_t before = gLiveBytes.load();
    gPeakBytes.store(before);
    call();
    return static_cast<double>(gPeakBytes.load() - before) / (1024.0 * 1024.0);
}

void Filter(benchmark::State& state, Routine routine, int32_t rowLength)
{
    const VolumeFilter filter;
    FilterVolume& volume = Volume(rowLength);
    const double peak = PeakMiB([&] { benchmark::DoNotOptimize(RunRoutine(filter, routine, volume)); });
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunRoutine(filter, routine, volume));
    }
    state.counters["peak_heap_MiB"] = peak;
}

void Level(benchmark::State& state, int32_t level, int32_t rowLength)
{
    const VolumeFilter filter;
    FilterVolume& volume = Volume(rowLength);
    FilterLevelGrey grey = FilterLevelGrey::Source;
    const FilterLevelVolumes volumes{volume.source, volume.work1, volume.work2};
    const double peak = PeakMiB(
        [&] { benchmark::DoNotOptimize(filter.ApplyLevel(level, volumes, volume.header, grey)); });
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter.ApplyLevel(level, volumes, volume.header, grey));
    }
    state.counters["peak_heap_MiB"] = peak;
}

// ---- Section plane ----------------------------------------------------------------

struct PlaneScene {
    std::vector<uint8_t> header = bench::CartesianHeader(kSide, DATA_CODE_GREY);
    std::vector<uint8_t> volume = Volume(kSide).source;
    ViewMatrix transform = bench::CubeViewTransform(kSide, kView);
    float depth = static_cast<float>(SliceCentre(kView));
    FrameBlendState frames;
    CartesianRenderer50 renderer{frames};
    std::vector<uint8_t> image = std::vector<uint8_t>(static_cast<size_t>(kView) * kView);
    std::vector<uint8_t> copy = std::vector<uint8_t>(static_cast<size_t>(kView) * kView);

    PlaneScene()
    {
        static_cast<void>(
            renderer.InitGeometry(header.data(), nullptr, 0, nullptr, 0, kSide, kSide, kSide));
        static_cast<void>(renderer.SetInputsGrey(volume.data(), nullptr));
        static_cast<void>(renderer.SetTransform(transform));
        static_cast<void>(renderer.SetPlaneImageSize(PLANE_A, kView, kView, kView, kView));
    }
};

PlaneScene& ThePlane()
{
    static PlaneScene scene;
    return scene;
}

// The naive resampler: each pixel's position in double from the whole matrix,
// float trilinear interpolation of the eight voxels, 0 outside.
void NaivePlane(const PlaneScene& scene, uint8_t* out)
{
    const ViewMatrix& m = scene.transform;
    const double depth = scene.depth;
    for (int32_t q = 0; q < kView; ++q) {
        for (int32_t c = 0; c < kView; ++c) {
            const double a = c;
            const double b = kView - 1 - q;
            const double x = m[0] * a + m[1] * b + m[2] * depth + m[3];
            const double y = m[4] * a + m[5] * b + m[6] * depth + m[7];
            const double z = m[8] * a + m[9] * b + m[10] * depth + m[11];
            const double fx = std::floor(x);
            const double fy = std::floor(y);
            const double fz = std::floor(z);
            uint8_t value = 0;
            if (fx >= 0 && fx < kSide - 1 && fy >= 0 && fy < kSide - 1 && fz >= 0 &&
                fz < kSide - 1) {
                const auto ix = static_cast<size_t>(fx);
                const auto iy = static_cast<size_t>(fy);
                const auto iz = static_cast<size_t>(fz);
                const auto tx = static_cast<float>(x - fx);
                const auto ty = static_cast<float>(y - fy);
                const auto tz = static_cast<float>(z - fz);
                const auto at = [&](size_t i, size_t j, size_t l) {
                    return static_cast<float>(
                        scene.volume[(ix + i) + (iy + j) * kSide + (iz + l) * kSide * kSide]);
                };
                float sum = 0.0f;
                for (size_t l = 0; l < 2; ++l) {
                    for (size_t j = 0; j < 2; ++j) {
                        for (size_t i = 0; i < 2; ++i) {
                            const float w = (i ? tx : 1.0f - tx) * (j ? ty : 1.0f - ty) *
                                            (l ? tz : 1.0f - tz);
                            sum += w * at(i, j, l);
                        }
                    }
                }
                value = static_cast<uint8_t>(std::min(sum, 255.0f));
            }
            out[static_cast<size_t>(q) * kView + static_cast<size_t>(c)] = value;
        }
    }
}

void PlaneProduction(benchmark::State& state)
{
    PlaneScene& scene = ThePlane();
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.renderer.RenderPlaneA(0, scene.depth));
    }
}

void PlaneNaive(benchmark::State& state)
{
    PlaneScene& scene = ThePlane();
    for (auto _ : state) {
        NaivePlane(scene, scene.image.data());
        benchmark::DoNotOptimize(scene.image.data());
    }
}

void PlaneMemcpy(benchmark::State& state)
{
    PlaneScene& scene = ThePlane();
    for (auto _ : state) {
        std::memcpy(scene.copy.data(), scene.image.data(), scene.image.size());
        benchmark::DoNotOptimize(scene.copy.data());
    }
}

// Per volume its memcpy, every routine and every level; then the plane.
void RegisterBenchmarks()
{
    for (const VolumeCase& volume : kVolumes) {
        const std::string suffix = std::string("/") + volume.name;
        benchmark::RegisterBenchmark(("MemcpyVolume" + suffix).c_str(), MemcpyVolume,
                                     volume.rowLength)
            ->Unit(benchmark::kMillisecond);
        for (const FilterCase& filter : kFilters) {
            benchmark::RegisterBenchmark((std::string("Filter/") + filter.name + suffix).c_str(),
                                         Filter, filter.routine, volume.rowLength)
                ->Unit(benchmark::kMillisecond);
        }
        for (const int32_t level : kLevels) {
            benchmark::RegisterBenchmark(("Level/" + std::to_string(level) + suffix).c_str(), Level,
                                         level, volume.rowLength)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RegisterBenchmark("PlaneProduction", PlaneProduction)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PlaneNaive", PlaneNaive)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("PlaneMemcpy", PlaneMemcpy)->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv)
{
    RegisterBenchmarks();
    quadrel::bench::RatioReporter reporter;
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    for (const VolumeCase& volume : kVolumes) {
        const std::string suffix = std::string("/") + volume.name;
        for (const FilterCase& filter : kFilters) {
            reporter.PrintRatio(std::string(filter.name) + " " + volume.name +
                                    " / memcpy of the volume (goal " + filter.goal + ")",
                                std::string("Filter/") + filter.name + suffix,
                                "MemcpyVolume" + suffix);
        }
        // A level runs two routines: two sources read, two work volumes written.
        for (const int32_t level : kLevels) {
            const std::string name = std::to_string(level);
            reporter.PrintRatio(
                "level " + name + " " + volume.name + " / two memcpys of the volume",
                "Level/" + name + suffix, "MemcpyVolume" + suffix, 2.0);
        }
    }
    reporter.PrintRatio("plane 576x576: naive / production (goal >= 2)", "PlaneNaive",
                        "PlaneProduction");
    reporter.PrintRatio("plane 576x576 / memcpy of the image", "PlaneProduction", "PlaneMemcpy");
    benchmark::Shutdown();
    return 0;
}
