#pragma once
// A console reporter that keeps every run's real time per iteration (in
// seconds, whatever unit the run reports in) and the median ratio a paired run
// leaves in its "ratio" counter, so that a benchmark binary can print its
// ratios against the baselines measured in the same run, each kind under a
// heading printed before its first ratio. A skipped run keeps nothing, so no
// ratio is printed with it. Also the start that the binaries share.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace quadrel::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // Prints numerator / (passes x denominator) when both ran.
    void PrintRatio(const std::string& label, const std::string& numerator,
                    const std::string& denominator, double passes = 1.0);

    // Prints the ratio counter of a paired run when it ran.
    void PrintPairedRatio(const std::string& label, const std::string& run);

private:
    // The run's name without the minimum time and manual-time parts that its
    // registration may add ("BM_Pass/128/min_time:0.200/manual_time" is kept
    // as "BM_Pass/128"), so a ratio names runs as their arguments do.
    static std::string NameOf(const Run& run);

    std::map<std::string, double> times_;
    std::map<std::string, double> pairedRatios_;
    bool ratioHeadingPrinted_ = false;
    bool pairedHeadingPrinted_ = false;
};

// Mesa's software rasteriser without its on-disk shader cache, set before the
// first EGL call since a benchmark binary runs outside ctest.
void UseSoftwareRasteriser();

// Reads the benchmark options of the command line and runs the benchmarks into
// the reporter; false, with nothing run, when the command line holds an
// option it does not know.
[[nodiscard]] bool RunBenchmarks(int* argc, char** argv, RatioReporter& reporter);

}  // namespace quadrel::bench
