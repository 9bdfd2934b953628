// The oblique view through Msg2DPool with the real engine on a geometry-1
// phantom of 150 frames x 200 lines x 256 samples:
// - ICM_OBLIQUE_EXECUTE + ICM_GET_OBLIQUE_IMAGE of a diagonal line at 384^2
//   and 576^2, against ICM_SLICE_CONTROL + ICM_EXECUTE + ICM_GET_IMAGE of the
//   same plane and size. Goal: at most 1.5x.
// - A contour drag of 500 ICM_OBLIQUE_MOUSE_MOVE in one-pixel steps, against
//   500 ICM_SET_LAYOUT_SIZE, which reach no engine. Goal: at most 10x per
//   message. Also reported: the drag against 500 ICM_GET_OBLIQUE_MARKER_POS,
//   one engine round trip each with nothing behind it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchRatios.h"
#include "sweepcast/msg2d.h"
#include "tests/virtualscan/integration/FanPhantom.h"

namespace {

constexpr int32_t kDragMoves = 500;

int32_t Send(uint32_t msg, int32_t cmd = 0, int32_t p0 = 0, int32_t p1 = 0, void* ptr = nullptr,
             void* replyPtr = nullptr)
{
    Msg2DRequest request{msg, cmd, p0, p1, 0, 0, ptr};
    Msg2DReply reply{0, 0, 0, 0, 0, 0, replyPtr};
    return Msg2DPool(&request, &reply);
}

sweepcast::test::FanPhantom BenchPhantom()
{
    sweepcast::test::FanPhantom phantom;
    phantom.Frames = 150;
    phantom.Lines = 200;
    phantom.Samples = 256;
    phantom.LineStep = 0.004;
    phantom.FrameStep = 0.004;
    phantom.Dims = 256;
    phantom.BallSample = 100;
    phantom.BallSamples = 30;
    phantom.BallLines = 40;
    phantom.BallFrames = 40;
    return phantom;
}

// The phantom is written once; each run loads it through Sweepcast, sets the
// view up at side x side, shows slice 0 and draws the diagonal line. The
// first answer that is not 1.
int32_t Open(int32_t side)
{
    static const std::string path = std::string(SWEEPCAST_BENCH_FOLDER) + "/oblique-bench-phantom.qdr";
    static const uint32_t written = BenchPhantom().Write(path);
    if (written != ERR_OK) {
        return static_cast<int32_t>(written);
    }
    std::string name = path;
    double refSize = 0.0;
    std::vector<uint8_t> buffer(576 * 576);
    for (const int32_t result :
         {Send(ICM_CREATE_VIRTUALSCAN), Send(ICM_INIT_VIRTUALSCAN),
          Send(ICM_FILE_LOAD, 0, 0, 0, name.data()), Send(ICM_INIT_MSV),
          Send(ICM_SET_DISPLAY_SIZE, 0, side, side), Send(ICM_GET_REF_SIZE_MM, 0, 0, 0, nullptr, &refSize),
          Send(ICM_SET_REF_SIZE_MM, 0, 0, 0, &refSize), Send(ICM_SLICE_CONTROL, 0, 0),
          Send(ICM_EXECUTE, ICC_PLANE_A), Send(ICM_GET_IMAGE, ICC_IMAGE_A, 0, 0, nullptr, buffer.data()),
          Send(ICM_OBLIQUE_INIT), Send(ICM_OBLIQUE_MOUSE_DOWN, ICC_OBLIQUE_STYLE_1, 0, 0),
          Send(ICM_OBLIQUE_MOUSE_UP, 0, side - 1, side - 1)}) {
        if (result != ERR_OK) {
            return result;
        }
    }
    return ERR_OK;
}

void Close()
{
    Send(ICM_RELEASE_VIRTUALSCAN);
}

bool Opened(benchmark::State& state, int32_t side)
{
    const int32_t opened = Open(side);
    if (opened != ERR_OK) {
        state.SkipWithError(("set-up answered " + std::to_string(opened)).c_str());
        Close();
        return false;
    }
    return true;
}

void BM_ObliqueFrame(benchmark::State& state)
{
    const auto side = static_cast<int32_t>(state.range(0));
    if (!Opened(state, side)) {
        return;
    }
    std::vector<uint8_t> buffer(576 * 576);
    for (auto _ : state) {
        Send(ICM_OBLIQUE_EXECUTE, ICC_OBLIQUE_EXECUTE_1);
        if (Send(ICM_GET_OBLIQUE_IMAGE, ICC_OBLIQUE_IMAGE_1, 0, 0, nullptr, buffer.data()) != ERR_OK) {
            state.SkipWithError("ICM_GET_OBLIQUE_IMAGE failed");
            break;
        }
    }
    Close();
}
BENCHMARK(BM_ObliqueFrame)->Arg(384)->Arg(576)->Unit(benchmark::kMillisecond);

void BM_SliceFrame(benchmark::State& state)
{
    const auto side = static_cast<int32_t>(state.range(0));
    if (!Opened(state, side)) {
        return;
    }
    std::vector<uint8_t> buffer(576 * 576);
    for (auto _ : state) {
        Send(ICM_SLICE_CONTROL, 0, 0);
        Send(ICM_EXECUTE, ICC_PLANE_A);
        if (Send(ICM_GET_IMAGE, ICC_IMAGE_A, 0, 0, nullptr, buffer.data()) != ERR_OK) {
            state.SkipWithError("ICM_GET_IMAGE failed");
            break;
        }
    }
    Close();
}
BENCHMARK(BM_SliceFrame)->Arg(384)->Arg(576)->Unit(benchmark::kMillisecond);

// A press, 500 one-pixel moves and the release of a contour.
void BM_ContourDrag(benchmark::State& state)
{
    if (!Opened(state, 576)) {
        return;
    }
    for (auto _ : state) {
        Send(ICM_OBLIQUE_MOUSE_DOWN, ICC_OBLIQUE_STYLE_2, 30, 200);
        for (int32_t step = 1; step <= kDragMoves; ++step) {
            benchmark::DoNotOptimize(Send(ICM_OBLIQUE_MOUSE_MOVE, 0, 30 + step, 200));
        }
        Send(ICM_OBLIQUE_MOUSE_UP, 0, 30 + kDragMoves, 200);
    }
    Close();
}
BENCHMARK(BM_ContourDrag)->Unit(benchmark::kMicrosecond);

void BM_LayoutMessages(benchmark::State& state)
{
    if (!Opened(state, 576)) {
        return;
    }
    for (auto _ : state) {
        for (int32_t step = 1; step <= kDragMoves; ++step) {
            benchmark::DoNotOptimize(Send(ICM_SET_LAYOUT_SIZE, 0, step % 24 + 1));
        }
    }
    Close();
}
BENCHMARK(BM_LayoutMessages)->Unit(benchmark::kMicrosecond);

// As many messages that each make one engine round trip with no work behind
// it: the share of the drag that is the two entries.
void BM_MarkerMessages(benchmark::State& state)
{
    if (!Opened(state, 576)) {
        return;
    }
    for (auto _ : state) {
        for (int32_t step = 1; step <= kDragMoves; ++step) {
            benchmark::DoNotOptimize(Send(ICM_GET_OBLIQUE_MARKER_POS));
        }
    }
    Close();
}
BENCHMARK(BM_MarkerMessages)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    quadrel::bench::UseSoftwareRasteriser();
    quadrel::bench::RatioReporter reporter;
    quadrel::bench::RunBenchmarks(&argc, argv, reporter);
    reporter.PrintRatio("oblique execute + image / slice pass at 384 (goal <= 1.5)",
                        "BM_ObliqueFrame/384", "BM_SliceFrame/384");
    reporter.PrintRatio("oblique execute + image / slice pass at 576 (goal <= 1.5)",
                        "BM_ObliqueFrame/576", "BM_SliceFrame/576");
    reporter.PrintRatio("contour drag / layout messages, per message (goal <= 10)",
                        "BM_ContourDrag", "BM_LayoutMessages");
    reporter.PrintRatio("contour drag / marker position messages, per message",
                        "BM_ContourDrag", "BM_MarkerMessages");
    benchmark::Shutdown();
    std::remove((std::string(SWEEPCAST_BENCH_FOLDER) + "/oblique-bench-phantom.qdr").c_str());
    return 0;
}
