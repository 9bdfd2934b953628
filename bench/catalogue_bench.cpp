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
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchRatios.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Transform3D.h"
#include "engine/core/VolumeDocument.h"
#include "engine/core/VolumeEngine.h"
#include "quadrel/msg3d.h"

namespace {

constexpr int32_t kSide = 256;
constexpr int32_t kViewSide = 256;
// Four transform pairs, the 56-byte state record, three frame vectors and
// vectors A and B.
constexpr size_t kSnapshotBytes = 8 * sizeof(quadrel::Transform3D) + 56 + 15 * sizeof(double);

uint32_t Send(uint32_t msg, uint32_t cmd, int32_t p0 = 0, int32_t p1 = 0, void* ptr = nullptr)
{
    Msg3DRequest request{msg, cmd, p0, p1, 0, ptr};
    Msg3DReply reply{0, 0, 0, 0, 0, ptr};
    return Msg3DPool(&request, &reply);
}

void PutDouble(std::vector<uint8_t>& block, size_t offset, double value)
{
    std::memcpy(block.data() + offset, &value, sizeof value);
}

struct Scene {
    std::vector<uint8_t> header = std::vector<uint8_t>(SCAN_INFO_BLOCK_BYTES, 0);
    std::vector<uint8_t> voxels = std::vector<uint8_t>(size_t{kSide} * kSide * kSide);
    std::string path = (std::filesystem::temp_directory_path() /
                        ("quadrel_catalogue_bench_" + std::to_string(getpid()) + ".qdr"))
                           .string();
    bool ready = false;

    Scene()
    {
        std::mt19937 generator(11);
        for (uint8_t& voxel : voxels) {
            voxel = static_cast<uint8_t>(generator() >> 24);
        }
        PutDouble(header, INFO_GRID_FLAG, 0.0);
        PutDouble(header, INFO_SAMPLING_KIND, SAMPLING_MAPPED_EACH);
        PutDouble(header, INFO_DATA_CODE, DATA_CODE_GREY);
        for (const size_t extent : {INFO_EXTENT_X, INFO_EXTENT_Y, INFO_EXTENT_Z}) {
            PutDouble(header, extent, kSide);
        }
        PutDouble(header, INFO_VOXEL_SIZE, 0.5);
        PutDouble(header, INFO_SLICE_BYTES, double{kSide} * kSide);
        PutDouble(header, INFO_VOXEL_COUNT, double{kSide} * kSide * kSide);
        ready = Send(ECM_CREATE_ENGINE, 0) == ERR_OK &&
                Send(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, header.data()) == ERR_OK &&
                Send(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, 0, voxels.data()) == ERR_OK &&
                Send(ECM_PREPARE_RENDER, ECC_PREPARE_AFTER_LOAD) == ERR_OK;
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

void ZoomThroughEntry(benchmark::State& state)
{
    if (!TheScene().ready) {
        state.SkipWithError("engine not prepared");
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
    if (!TheScene().ready) {
        state.SkipWithError("engine not prepared");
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
    if (!TheScene().ready) {
        state.SkipWithError("engine not prepared");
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
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("engine not prepared");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Send(ECM_FILE_SAVE, 0, SAVE_MODE_VOLUME, 0, scene.path.data()));
    }
}
BENCHMARK(FileSave)->Unit(benchmark::kMillisecond);

void DocumentSave(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("engine not prepared");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            quadrel::gEngine->Document()->Save(scene.path.c_str(), SAVE_MODE_VOLUME));
    }
}
BENCHMARK(DocumentSave)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    quadrel::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("zoom message / direct zoom (goal <= 2)", "ZoomThroughEntry", "ZoomDirect");
    reporter.PrintRatio("snapshot save + restore / memcpy of its bytes", "SnapshotSaveRestore",
                        "SnapshotBytesCopy");
    reporter.PrintRatio("file save / document save (goal < 1.05)", "FileSave", "DocumentSave");
    std::filesystem::remove(TheScene().path);
    static_cast<void>(Send(ECM_RELEASE_ENGINE, 0));
    benchmark::Shutdown();
    return 0;
}
