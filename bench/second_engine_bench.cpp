// The second engine through Msg3DPool. ECM_SECOND_ENGINE_LOAD hands over
// shares of the box volumes, so a 200^3 box costs about what a 64^3 one
// does; a repeated ECM_CUT_ATTACH copies each channel into the cut mask's
// working copy and backup, against one memcpy of the channel bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchRatios.h"
#include "bench/EngineFixture.h"
#include "quadrel/msg3d.h"

namespace {

using quadrel::bench::GreyCube;
using quadrel::bench::Send;

constexpr int32_t kFullQuality = 1;
constexpr int32_t kGreyChannel = 60;

// An engine over a grey cube of `side` voxels with a side x side 3D view,
// its view rendered and its box extracted, and a second engine.
class HandOverSession {
public:
    explicit HandOverSession(int32_t side) : cube_(side, 24)
    {
        ready_ = cube_.LoadIntoEngine() &&
                 Send(ECM_SET_VIEW_SIZE, ECC_PLANE_3D, side, side) == ERR_OK &&
                 Send(ECM_EXECUTE, ECC_EXECUTE_VIEW, kFullQuality, kGreyChannel) == ERR_OK &&
                 Send(ECM_EXTRACT_BOX_VOLUMES, 0) == ERR_OK &&
                 Send(ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE) == ERR_OK &&
                 Send(ECM_SECOND_ENGINE_LOAD, 0) == ERR_OK;
    }
    ~HandOverSession() { Send(ECM_RELEASE_ENGINE, 0); }
    HandOverSession(const HandOverSession&) = delete;
    HandOverSession& operator=(const HandOverSession&) = delete;

    [[nodiscard]] bool Ready() const { return ready_; }

private:
    GreyCube cube_;
    bool ready_ = false;
};

void BM_SecondEngineLoad(benchmark::State& state)
{
    HandOverSession session(static_cast<int32_t>(state.range(0)));
    if (!session.Ready()) {
        state.SkipWithError("set-up failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Send(ECM_SECOND_ENGINE_LOAD, 0));
    }
}
BENCHMARK(BM_SecondEngineLoad)->Arg(64)->Arg(200);

// The grey box and its companion of a 200^3 cube's box volumes.
size_t ChannelBytes(int32_t side)
{
    const auto bordered = static_cast<size_t>(side + 2);
    return 2 * bordered * bordered * bordered;
}

void BM_CutAttach(benchmark::State& state)
{
    HandOverSession session(static_cast<int32_t>(state.range(0)));
    if (!session.Ready()) {
        state.SkipWithError("set-up failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(Send(ECM_CUT_ATTACH, 0));
    }
}
BENCHMARK(BM_CutAttach)->Arg(200);

void BM_MemcpyChannelsBaseline(benchmark::State& state)
{
    const size_t bytes = ChannelBytes(static_cast<int32_t>(state.range(0)));
    std::vector<uint8_t> in(bytes, 3);
    std::vector<uint8_t> out(bytes);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), bytes);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemcpyChannelsBaseline)->Arg(200);

}  // namespace

int main(int argc, char** argv)
{
    quadrel::bench::RatioReporter reporter;
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    reporter.PrintRatio("0x48000 of a 200^3 box / a 64^3 box (goal <= 1.2)",
                        "BM_SecondEngineLoad/200", "BM_SecondEngineLoad/64");
    reporter.PrintRatio("repeated ECM_CUT_ATTACH / memcpy of the channel bytes (goal <= 3)",
                        "BM_CutAttach/200", "BM_MemcpyChannelsBaseline/200");
    benchmark::Shutdown();
    return 0;
}
