// The cut tool's attach, as a repeated ECM_CUT_ATTACH makes it: a 200 x 200
// view over the channels of a 200^3 box (two channels for data code 50,
// three for 52), against one memcpy of the same channel bytes. The attach
// copies every channel into its working copy and its backup, so about 2 is
// expected. Goal: at most 3.

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchRatios.h"
#include "bench/FixtureBytes.h"
#include "engine/measure/CutMask.h"
#include "quadrel/msg3d.h"

namespace {

constexpr int32_t kViewSide = 200;
constexpr size_t kChannelBytes = size_t{200} * 200 * 200;

size_t ChannelCount(int64_t code)
{
    return code == quadrel::CUT_TWO_CHANNEL_CODE ? 2 : 3;
}

const std::array<std::vector<uint8_t>, 3>& Sources()
{
    static const std::array<std::vector<uint8_t>, 3> sources = {
        quadrel::bench::NoiseBytes(kChannelBytes, 1u),
        quadrel::bench::NoiseBytes(kChannelBytes, 2u),
        quadrel::bench::NoiseBytes(kChannelBytes, 3u)};
    return sources;
}

void BM_CutAttach(benchmark::State& state)
{
    const auto code = static_cast<uint16_t>(state.range(0));
    const std::array<std::vector<uint8_t>, 3>& sources = Sources();
    quadrel::CutMask cut;
    // The first attach allocates; the repeated ones are timed.
    if (cut.AttachImages(sources[0], sources[1], sources[2], kChannelBytes, kViewSide, kViewSide,
                         code) != ERR_OK) {
        state.SkipWithError("the attach was refused");
        return;
    }
    for (auto _ : state) {
        const uint32_t result = cut.AttachImages(sources[0], sources[1], sources[2], kChannelBytes,
                                                 kViewSide, kViewSide, code);
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(ChannelCount(code) * kChannelBytes));
}
BENCHMARK(BM_CutAttach)->Arg(50)->Arg(52)->Unit(benchmark::kMillisecond);

void BM_ChannelMemcpy(benchmark::State& state)
{
    const size_t channels = ChannelCount(state.range(0));
    const std::array<std::vector<uint8_t>, 3>& sources = Sources();
    std::array<std::vector<uint8_t>, 3> copies;
    for (size_t channel = 0; channel < channels; ++channel) {
        copies[channel].resize(kChannelBytes);
    }
    for (auto _ : state) {
        for (size_t channel = 0; channel < channels; ++channel) {
            std::memcpy(copies[channel].data(), sources[channel].data(), kChannelBytes);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(channels * kChannelBytes));
}
BENCHMARK(BM_ChannelMemcpy)->Arg(50)->Arg(52)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    quadrel::bench::RatioReporter reporter;
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    reporter.PrintRatio("cut attach / memcpy of the channel bytes, code 50 (goal <= 3)",
                        "BM_CutAttach/50", "BM_ChannelMemcpy/50");
    reporter.PrintRatio("cut attach / memcpy of the channel bytes, code 52 (goal <= 3)",
                        "BM_CutAttach/52", "BM_ChannelMemcpy/52");
    benchmark::Shutdown();
    return 0;
}
