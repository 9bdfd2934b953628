// The view control on the real virtual-scan library, offscreen, with the
// 192^3 grey demo volume that make-demo-volume writes:
// - load to the first page: TVSMode::LoadFile on a 6 x 4 layout until the
//   last of its 24 tiles is drawn, against the engine's own ECM_FILE_LOAD of
//   the same file plus the same page rendered through Msg2DPool;
// - one render pass of the 24 tiles of 128^2 through TVSMode::RenderPage,
//   drawing included, against the same pass through Msg2DPool alone.
// Goals: within 1.3x and 1.2x. Skipped while libsweepcast.so is not built.
#include <benchmark/benchmark.h>
#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchRatios.h"
#include "bench/EngineFixture.h"
#include "bench/VirtualScanCall.h"
#include "platform/SharedLibrary.h"
#include "quadrel/msg3d.h"
#include "sweepcast/msg2d.h"
#include "tests/viewer/support/BuiltSweepcast.h"
#include "viewer/view/TVSMode.h"

namespace {

namespace fs = std::filesystem;
using quadrel::bench::Send;

constexpr int32_t kColumns = 6;
constexpr int32_t kRows = 4;
constexpr int32_t kPageTiles = kColumns * kRows;
constexpr int32_t kTileSide = 128;

// $BRISCA_SWEEPCAST, else the library as the build made it; empty when
// there is none.
std::string SweepcastPath()
{
    if (const char* chosen = std::getenv("BRISCA_SWEEPCAST"); chosen != nullptr && *chosen != '\0') {
        return chosen;
    }
    return quadrel::testing::BuiltSweepcast(VIEW_BENCH_BUILD_ROOT);
}

// The demo volume, written once by make-demo-volume; empty when that failed.
const std::string& DemoVolume()
{
    static const std::string path = [] {
        const std::string folder = std::string(VIEW_BENCH_FOLDER) + "/view-control-bench";
        fs::create_directories(folder);
        const std::string command =
            std::string("\"") + VIEW_BENCH_MAKE_DEMO_VOLUME + "\" \"" + folder + "\" >/dev/null";
        return std::system(command.c_str()) == 0 ? folder + "/demo.qdr" : std::string();
    }();
    return path;
}

// The library's entry, found in the same file the view control loads.
class Sweepcast {
public:
    Sweepcast()
    {
        const std::string path = SweepcastPath();
        if (!path.empty() && library_.Open(path)) {
            call_ = quadrel::bench::VirtualScanCall(
                reinterpret_cast<quadrel::bench::VirtualScanCall::Entry>(
                    library_.Symbol("Msg2DPool")));
        }
    }

    [[nodiscard]] bool Ready() const { return call_.Ready(); }

    // Loads path and sets the view up for the page of tiles of kTileSide.
    // Returns the first answer that is not ERR_OK.
    int32_t Open(const std::string& path) const
    {
        const int32_t opened = call_.Open(path, kTileSide);
        const int32_t laidOut = call_.Send(ICM_SET_LAYOUT_SIZE, 0, kPageTiles);
        return opened != static_cast<int32_t>(ERR_OK) ? opened : laidOut;
    }

    void Close() const { call_.Close(); }

    // The page: one slice, execute and image read per tile.
    bool RenderPage(std::vector<uint8_t>& image) const
    {
        for (int32_t tile = 0; tile < kPageTiles; ++tile) {
            call_.Send(ICM_SLICE_CONTROL, 0, tile - kPageTiles / 2);
            call_.Send(ICM_EXECUTE, ICC_PLANE_A);
            if (call_.Send(ICM_GET_IMAGE, ICC_IMAGE_A, 0, 0, nullptr, image.data()) !=
                static_cast<int32_t>(ERR_OK)) {
                return false;
            }
        }
        return true;
    }

private:
    quadrel::SharedLibrary library_;
    quadrel::bench::VirtualScanCall call_{nullptr};
};

// The volume and the library (and, when given, its entry), or the reason the
// benchmark cannot run.
bool Prepared(benchmark::State& state, const Sweepcast* sweepcast = nullptr)
{
    const std::string library = SweepcastPath();
    if (library.empty()) {
        state.SkipWithError("libsweepcast.so is not built");
        return false;
    }
    // The view control's binding loads the same file.
    setenv("BRISCA_SWEEPCAST", library.c_str(), 1);
    if (DemoVolume().empty()) {
        state.SkipWithError("make-demo-volume failed");
        return false;
    }
    if (sweepcast != nullptr && !sweepcast->Ready()) {
        state.SkipWithError("libsweepcast.so has no Msg2DPool");
        return false;
    }
    return true;
}

// A view control with the 6 x 4 layout, counting the tiles each pass draws.
struct ViewControl {
    ViewControl()
    {
        view.SetLayout(kColumns, kRows);
        view.OnTileDrawn = [this](quadrel::TVSMode&, int32_t) { ++drawn; };
    }

    quadrel::TVSMode view;
    int32_t drawn = 0;
};

void BM_ViewLoadToFirstPage(benchmark::State& state)
{
    if (!Prepared(state)) {
        return;
    }
    ViewControl control;
    // Two loads outside the time: the first drawing and the first reload
    // carry costs of their own that are paid once per process.
    for (int round = 0; round < 2; ++round) {
        static_cast<void>(control.view.LoadFile(DemoVolume()));
    }
    for (auto _ : state) {
        control.drawn = 0;
        if (!control.view.LoadFile(DemoVolume()) || control.drawn != kPageTiles) {
            state.SkipWithError("the view control did not load and draw the first page");
            break;
        }
    }
}
BENCHMARK(BM_ViewLoadToFirstPage)->Unit(benchmark::kMillisecond);

// The engine's load of the file, then the same page through Msg2DPool (its
// own load and view set-up left out of the time).
void BM_EngineLoadAndSweepcastPage(benchmark::State& state)
{
    const Sweepcast sweepcast;
    if (!Prepared(state, &sweepcast)) {
        return;
    }
    std::string name = DemoVolume();
    std::vector<uint8_t> image(576 * 576);
    // A first round outside the time, as the view control gets.
    if (sweepcast.Open(name) == static_cast<int32_t>(ERR_OK)) {
        static_cast<void>(sweepcast.RenderPage(image));
    }
    sweepcast.Close();
    for (auto _ : state) {
        Send(ECM_CREATE_ENGINE, 0);
        const uint32_t loaded = Send(ECM_FILE_LOAD, 0, 0, 0, name.data());
        Send(ECM_RELEASE_ENGINE, 0);
        state.PauseTiming();
        const int32_t opened = sweepcast.Open(name);
        state.ResumeTiming();
        const bool rendered = opened == static_cast<int32_t>(ERR_OK) && sweepcast.RenderPage(image);
        state.PauseTiming();
        sweepcast.Close();
        state.ResumeTiming();
        if (loaded != ERR_OK || !rendered) {
            state.SkipWithError("the engine or the library refused the demo volume");
            break;
        }
    }
}
BENCHMARK(BM_EngineLoadAndSweepcastPage)->Unit(benchmark::kMillisecond);

void BM_ViewRenderPage(benchmark::State& state)
{
    if (!Prepared(state)) {
        return;
    }
    ViewControl control;
    if (!control.view.LoadFile(DemoVolume())) {
        state.SkipWithError("the view control did not load the demo volume");
        return;
    }
    for (auto _ : state) {
        control.drawn = 0;
        control.view.RenderPage();
        if (control.drawn != kPageTiles) {
            state.SkipWithError("the render pass did not draw the whole page");
            break;
        }
    }
}
BENCHMARK(BM_ViewRenderPage)->Unit(benchmark::kMillisecond);

void BM_SweepcastRenderPage(benchmark::State& state)
{
    const Sweepcast sweepcast;
    if (!Prepared(state, &sweepcast)) {
        return;
    }
    const int32_t opened = sweepcast.Open(DemoVolume());
    if (opened != static_cast<int32_t>(ERR_OK)) {
        state.SkipWithError(("the library answered " + std::to_string(opened)).c_str());
        sweepcast.Close();
        return;
    }
    std::vector<uint8_t> image(576 * 576);
    for (auto _ : state) {
        if (!sweepcast.RenderPage(image)) {
            state.SkipWithError("ICM_GET_IMAGE failed");
            break;
        }
    }
    sweepcast.Close();
}
BENCHMARK(BM_SweepcastRenderPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    quadrel::bench::RatioReporter reporter;
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    reporter.PrintRatio("load to first page / engine load + Msg2DPool page (goal <= 1.3)",
                        "BM_ViewLoadToFirstPage", "BM_EngineLoadAndSweepcastPage");
    reporter.PrintRatio("render pass of 24 tiles of 128 / Msg2DPool pass (goal <= 1.2)",
                        "BM_ViewRenderPage", "BM_SweepcastRenderPage");
    benchmark::Shutdown();
    return 0;
}
