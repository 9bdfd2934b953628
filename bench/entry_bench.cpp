// Cost of the message entry itself: a block copy through Msg3DPool against a
// plain memcpy of the same bytes, and the cheapest catalogue row against the
// last one (the lookup must not grow with the row's position).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "quadrel/msg3d.h"

namespace {

uint32_t Send(uint32_t msg, uint32_t cmd, void* requestPtr, void* replyPtr)
{
    Msg3DRequest request{msg, cmd, 0, 0, 0, requestPtr};
    Msg3DReply reply{0, 0, 0, 0, 0, replyPtr};
    return Msg3DPool(&request, &reply);
}

class EngineSession {
public:
    EngineSession()
    {
        Send(ECM_CREATE_ENGINE, 0, nullptr, nullptr);
        std::vector<uint8_t> block(SCAN_INFO_BLOCK_BYTES, 0);
        Send(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, block.data(), nullptr);
    }
    ~EngineSession() { Send(ECM_RELEASE_ENGINE, 0, nullptr, nullptr); }
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;
};

void BM_GetScanInfoThroughEntry(benchmark::State& state)
{
    EngineSession session;
    std::vector<uint8_t> out(SCAN_INFO_BLOCK_BYTES);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Send(ECM_GET_INFO, ECC_INFO_SCAN, nullptr, out.data()));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SCAN_INFO_BLOCK_BYTES);
}
BENCHMARK(BM_GetScanInfoThroughEntry);

void BM_MemcpyScanInfoBaseline(benchmark::State& state)
{
    std::vector<uint8_t> in(SCAN_INFO_BLOCK_BYTES, 1);
    std::vector<uint8_t> out(SCAN_INFO_BLOCK_BYTES);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * SCAN_INFO_BLOCK_BYTES);
}
BENCHMARK(BM_MemcpyScanInfoBaseline);

void BM_NoOperation(benchmark::State& state)
{
    EngineSession session;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Send(ECM_NO_OPERATION, 0, nullptr, nullptr));
    }
}
BENCHMARK(BM_NoOperation);

// The highest message number: the last row of the catalogue. Without a
// renderer it answers the missing-object code, after the same lookup.
void BM_LastCatalogueRow(benchmark::State& state)
{
    EngineSession session;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Send(ECM_CSI_MODE, 0, nullptr, nullptr));
    }
}
BENCHMARK(BM_LastCatalogueRow);

// Prints each pair's ratio after the usual console table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const
    {
        PrintRatio("BM_GetScanInfoThroughEntry", "BM_MemcpyScanInfoBaseline", "goal <= 1.25");
        PrintRatio("BM_LastCatalogueRow", "BM_NoOperation", "goal within 1.1");
    }

private:
    void PrintRatio(const std::string& measured, const std::string& baseline,
                    const char* goal) const
    {
        const auto m = times_.find(measured);
        const auto b = times_.find(baseline);
        if (m == times_.end() || b == times_.end() || b->second <= 0.0) {
            return;
        }
        std::printf("ratio %s / %s = %.3f (%s)\n", measured.c_str(), baseline.c_str(),
                    m->second / b->second, goal);
    }

    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
