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

#include "bench/BenchAcquisition.h"
#include "bench/BenchRatios.h"
#include "bench/VirtualScanCall.h"
#include "sweepcast/msg2d.h"
#include "tests/virtualscan/integration/FanPhantom.h"

namespace {

constexpr int32_t kDragMoves = 500;

constexpr quadrel::bench::VirtualScanCall kSweepcast(&Msg2DPool);

sweepcast::test::FanPhantom BenchPhantom()
{
    sweepcast::test::FanPhantom phantom;
    phantom.Frames = quadrel::bench::kBenchFrames;
    phantom.Lines = quadrel::bench::kBenchLines;
    phantom.Samples = quadrel::bench::kBenchSamples;
    phantom.LineStep = 0.004;
    phantom.FrameStep = 0.004;
    phantom.Dims = quadrel::bench::kBenchDims;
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
    std::vector<uint8_t> buffer(576 * 576);
    for (const int32_t result :
         {kSweepcast.Open(path, side), kSweepcast.Send(ICM_SLICE_CONTROL, 0, 0),
          kSweepcast.Send(ICM_EXECUTE, ICC_PLANE_A),
          kSweepcast.Send(ICM_GET_IMAGE, ICC_IMAGE_A, 0, 0, nullptr, buffer.data()),
          kSweepcast.Send(ICM_OBLIQUE_INIT),
          kSweepcast.Send(ICM_OBLIQUE_MOUSE_DOWN, ICC_OBLIQUE_STYLE_1, 0, 0),
          kSweepcast.Send(ICM_OBLIQUE_MOUSE_UP, 0, side - 1, side - 1)}) {
        if (result != ERR_OK) {
            return result;
        }
    }
    return ERR_OK;
}

bool Opened(benchmark::State& state, int32_t side)
{
    return kSweepcast.Opened(state, Open(side));
}

void BM_ObliqueFrame(benchmark::State& state)
{
    const auto side = static_cast<int32_t>(state.range(0));
    if (!Opened(state, side)) {
        return;
    }
    std::vector<uint8_t> buffer(576 * 576);
    for (auto _ : state) {
        kSweepcast.Send(ICM_OBLIQUE_EXECUTE, ICC_OBLIQUE_EXECUTE_1);
        if (kSweepcast.Send(ICM_GET_OBLIQUE_IMAGE, ICC_OBLIQUE_IMAGE_1, 0, 0, nullptr,
                            buffer.data()) != ERR_OK) {
            state.SkipWithError("ICM_GET_OBLIQUE_IMAGE failed");
            break;
        }
    }
    kSweepcast.Close();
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
        kSweepcast.Send(ICM_SLICE_CONTROL, 0, 0);
        kSweepcast.Send(ICM_EXECUTE, ICC_PLANE_A);
        if (kSweepcast.Send(ICM_GET_IMAGE, ICC_IMAGE_A, 0, 0, nullptr, buffer.data()) != ERR_OK) {
            state.SkipWithError("ICM_GET_IMAGE failed");
            break;
        }
    }
    kSweepcast.Close();
}
BENCHMARK(BM_SliceFrame)->Arg(384)->Arg(576)->Unit(benchmark::kMillisecond);

// A press, 500 one-pixel moves and the release of a contour.
void BM_ContourDrag(benchmark::State& state)
{
    if (!Opened(state, 576)) {
        return;
    }
    for (auto _ : state) {
        kSweepcast.Send(ICM_OBLIQUE_MOUSE_DOWN, ICC_OBLIQUE_STYLE_2, 30, 200);
        for (int32_t step = 1; step <= kDragMoves; ++step) {
            benchmark::DoNotOptimize(kSweepcast.Send(ICM_OBLIQUE_MOUSE_MOVE, 0, 30 + step, 200));
        }
        kSweepcast.Send(ICM_OBLIQUE_MOUSE_UP, 0, 30 + kDragMoves, 200);
    }
    kSweepcast.Close();
}
BENCHMARK(BM_ContourDrag)->Unit(benchmark::kMicrosecond);

void BM_LayoutMessages(benchmark::State& state)
{
    if (!Opened(state, 576)) {
        return;
    }
    for (auto _ : state) {
        for (int32_t step = 1; step <= kDragMoves; ++step) {
            benchmark::DoNotOptimize(kSweepcast.Send(ICM_SET_LAYOUT_SIZE, 0, step % 24 + 1));
        }
    }
    kSweepcast.Close();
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
            benchmark::DoNotOptimize(kSweepcast.Send(ICM_GET_OBLIQUE_MARKER_POS));
        }
    }
    kSweepcast.Close();
}
BENCHMARK(BM_MarkerMessages)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    quadrel::bench::UseSoftwareRasteriser();
    quadrel::bench::RatioReporter reporter;
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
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
