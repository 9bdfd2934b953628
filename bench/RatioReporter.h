#pragma once
// A console reporter that keeps every run's time per iteration, so that a
// benchmark binary can print the ratios of its production runs to the baselines
// measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace quadrel::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            times_[run.benchmark_name()] =
                run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints time(numerator) / time(denominator) when both ran.
    void PrintRatio(const std::string& label, const std::string& numerator,
                    const std::string& denominator) const
    {
        const auto top = times_.find(numerator);
        const auto bottom = times_.find(denominator);
        if (top == times_.end() || bottom == times_.end() || bottom->second <= 0.0) {
            return;
        }
        std::printf("%-64s %8.2f\n", label.c_str(), top->second / bottom->second);
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace quadrel::bench
