// Cost of the message entry itself: a block copy through Msg3DPool against a
// plain memcpy of the same bytes, and the cheapest catalogue row against the
// last one (the lookup must not grow with the row's position).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/BenchRatios.h"
#include "bench/EngineFixture.h"
#include "quadrel/msg3d.h"

namespace {

using quadrel::bench::Send;

class EngineSession {
public:
    EngineSession()
    {
        Send(ECM_CREATE_ENGINE, 0);
        std::vector<uint8_t> block(SCAN_INFO_BLOCK_BYTES, 0);
        Send(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, block.data());
    }
    ~EngineSession() { Send(ECM_RELEASE_ENGINE, 0); }
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;
};

void BM_GetScanInfoThroughEntry(benchmark::State& state)
{
    EngineSession session;
    std::vector<uint8_t> out(SCAN_INFO_BLOCK_BYTES);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Send(ECM_GET_INFO, ECC_INFO_SCAN, 0, 0, nullptr, out.data()));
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
        benchmark::DoNotOptimize(Send(ECM_NO_OPERATION, 0));
    }
}
BENCHMARK(BM_NoOperation);

// The highest message number: the last row of the catalogue. Without a
// renderer it answers the missing-object code, after the same lookup.
void BM_LastCatalogueRow(benchmark::State& state)
{
    EngineSession session;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Send(ECM_CSI_MODE, 0));
    }
}
BENCHMARK(BM_LastCatalogueRow);

}  // namespace

int main(int argc, char** argv)
{
    quadrel::bench::RatioReporter reporter;
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    reporter.PrintRatio("scan info through the entry / memcpy (goal <= 1.25)",
                        "BM_GetScanInfoThroughEntry", "BM_MemcpyScanInfoBaseline");
    reporter.PrintRatio("last catalogue row / no operation (goal within 1.1)",
                        "BM_LastCatalogueRow", "BM_NoOperation");
    benchmark::Shutdown();
    return 0;
}
