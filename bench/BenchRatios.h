#pragma once
// A console reporter that keeps every run's real time per iteration (in
// seconds, whatever unit the run reports in) so that a benchmark binary can
// print its ratios against the baselines measured in the same run. A skipped
// run keeps no time, so no ratio is printed with it. Also the start that the
// binaries share.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace quadrel::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            times_[run.benchmark_name()] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints numerator / (passes x denominator) when both ran.
    void PrintRatio(const std::string& label, const std::string& numerator,
                    const std::string& denominator, double passes = 1.0) const
    {
        const auto top = times_.find(numerator);
        const auto bottom = times_.find(denominator);
        if (top == times_.end() || bottom == times_.end() || bottom->second <= 0.0) {
            return;
        }
        std::printf("%-62s %8.2f\n", label.c_str(), top->second / (passes * bottom->second));
    }

private:
    std::map<std::string, double> times_;
};

// Mesa's software rasteriser without its on-disk shader cache, set before the
// first EGL call since a benchmark binary runs outside ctest.
inline void UseSoftwareRasteriser()
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
}

// Reads the benchmark options of the command line and runs the benchmarks
// into the reporter.
inline void RunBenchmarks(int* argc, char** argv, RatioReporter& reporter)
{
    benchmark::Initialize(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
}

}  // namespace quadrel::bench
