// The engine's settings and saved view on a seeded 256^3 grey Cartesian
// volume prepared in the engine:
// - ECM_SET_MAGNIFICATION through Msg3DPool against VolumeEngine's
//   SetZoomPercent (goal: the round trip at most 2x the direct call);
// - a snapshot save plus restore, reported next to a memcpy of a snapshot's
//   bytes;
// - ECM_FILE_SAVE against the document's save alone (goal: the saved view
//   adds under 5 %).

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchRatios.h"
#include "bench/EngineFixture.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/VolumeEngine.h"
#include "engine/document/VolumeDocument.h"
#include "engine/files/VolumeFiles.h"
#include "engine/maths/Transform3D.h"
#include "quadrel/msg3d.h"

namespace {

constexpr int32_t kSide = 256;
constexpr int32_t kViewSide = 256;
// Four transform pairs, the 56-byte state record, three frame vectors and
// vectors A and B.
constexpr size_t kSnapshotBytes = 8 * sizeof(quadrel::Transform3D) + 56 + 15 * sizeof(double);

// The catalogue's messages hand the engine one pointer as both the request's
// and the reply's.
uint32_t Send(uint32_t msg, uint32_t cmd, int32_t p0 = 0, int32_t p1 = 0, void* ptr = nullptr)
{
    return quadrel::bench::Send(msg, cmd, p0, p1, ptr, ptr);
}

struct Scene {
    quadrel::bench::GreyCube cube{kSide, 11};
    std::string path = (std::filesystem::temp_directory_path() /
                        ("quadrel_catalogue_bench_" + std::to_string(getpid()) + ".qdr"))
                           .string();
    bool ready = false;

    Scene()
    {
        quadrel::bench::PutDouble(cube.header, INFO_VOXEL_SIZE, 0.5);
        ready = cube.LoadIntoEngine();
        for (uint32_t plane = 0; ready && plane < 4; ++plane) {
            ready = Send(ECM_SET_VIEW_SIZE, plane * 0x10u, kViewSide, kViewSide) == ERR_OK;
        }
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// False, with the run skipped, when the engine could not be prepared.
bool Ready(benchmark::State& state)
{
    if (!TheScene().ready) {
        state.SkipWithError("engine not prepared");
        return false;
    }
    return true;
}

void ZoomThroughEntry(benchmark::State& state)
{
    if (!Ready(state)) {
        return;
    }
    int32_t percent = 100;
    for (auto _ : state) {
        percent = percent == 100 ? 150 : 100;
        benchmark::DoNotOptimize(Send(ECM_SET_MAGNIFICATION, 0, percent));
    }
}
BENCHMARK(ZoomThroughEntry);

void ZoomDirect(benchmark::State& state)
{
    if (!Ready(state)) {
        return;
    }
    int32_t percent = 100;
    for (auto _ : state) {
        percent = percent == 100 ? 150 : 100;
        benchmark::DoNotOptimize(quadrel::gEngine->SetZoomPercent(percent));
    }
}
BENCHMARK(ZoomDirect);

void SnapshotSaveRestore(benchmark::State& state)
{
    if (!Ready(state)) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(quadrel::gEngine->SaveViewSnapshot(1, false));
        benchmark::DoNotOptimize(quadrel::gEngine->RestoreViewSnapshot(1, false));
    }
}
BENCHMARK(SnapshotSaveRestore);

void SnapshotBytesCopy(benchmark::State& state)
{
    std::array<uint8_t, kSnapshotBytes> from{};
    std::array<uint8_t, kSnapshotBytes> to{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(from.data());
        std::memcpy(to.data(), from.data(), kSnapshotBytes);
        // The copy must land: a destination nobody reads is no copy at all.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SnapshotBytesCopy);

void FileSave(benchmark::State& state)
{
    if (!Ready(state)) {
        return;
    }
    Scene& scene = TheScene();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Send(ECM_FILE_SAVE, 0, SAVE_MODE_VOLUME, 0, scene.path.data()));
    }
}
BENCHMARK(FileSave)->Unit(benchmark::kMillisecond);

void DocumentSave(benchmark::State& state)
{
    if (!Ready(state)) {
        return;
    }
    Scene& scene = TheScene();
    for (auto _ : state) {
        benchmark::DoNotOptimize(quadrel::VolumeFiles::Save(*quadrel::gEngine->Document(),
                                                            scene.path.c_str(), SAVE_MODE_VOLUME));
    }
}
BENCHMARK(DocumentSave)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    quadrel::bench::RatioReporter reporter;
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    reporter.PrintRatio("zoom message / direct zoom (goal <= 2)", "ZoomThroughEntry", "ZoomDirect");
    reporter.PrintRatio("snapshot save + restore / memcpy of its bytes", "SnapshotSaveRestore",
                        "SnapshotBytesCopy");
    reporter.PrintRatio("file save / document save (goal < 1.05)", "FileSave", "DocumentSave");
    std::filesystem::remove(TheScene().path);
    static_cast<void>(Send(ECM_RELEASE_ENGINE, 0));
    benchmark::Shutdown();
    return 0;
}
