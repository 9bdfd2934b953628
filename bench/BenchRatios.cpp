/*
 * Records run times while the library reports them, then looks them up by name to print ratios.
 * RunBenchmarks fills the maps through ReportRuns, so the printing methods find entries only once
 * it has run. NameOf makes the keys, and a name that matches none of them prints nothing.
 */
#include "bench/BenchRatios.h"

#include <cstdio>
#include <cstdlib>

namespace quadrel::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        if (run.error_occurred) {
            continue;
        }
        const std::string name = NameOf(run);
        // Dividing by the unit's multiplier gives seconds: 5 ms becomes 5 / 1000 = 0.005. A later
        // run of the same name replaces the earlier one.
        times_[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        if (const auto ratio = run.counters.find("ratio"); ratio != run.counters.end()) {
            pairedRatios_[name] = ratio->second.value;
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::PrintRatio(const std::string& label, const std::string& numerator,
                               const std::string& denominator, double passes)
{
    const auto top = times_.find(numerator);
    const auto bottom = times_.find(denominator);
    if (top == times_.end() || bottom == times_.end() || bottom->second <= 0.0) {
        return;
    }
    if (!ratioHeadingPrinted_) {
        std::printf("\nratios (time of the first / time of the second)\n");
        ratioHeadingPrinted_ = true;
    }
    // With times of 6 ms and 1 ms and 3 passes this prints 6 / (3 x 1) = 2.00.
    std::printf("%-62s %8.2f\n", label.c_str(), top->second / (passes * bottom->second));
}

void RatioReporter::PrintPairedRatio(const std::string& label, const std::string& run)
{
    const auto ratio = pairedRatios_.find(run);
    if (ratio == pairedRatios_.end()) {
        return;
    }
    if (!pairedHeadingPrinted_) {
        std::printf(
            "\npaired ratios (median over the iterations of the measured pass / its "
            "interleaved baseline)\n");
        pairedHeadingPrinted_ = true;
    }
    std::printf("%-62s %8.2f\n", label.c_str(), ratio->second);
}

std::string RatioReporter::NameOf(const Run& run)
{
    benchmark::BenchmarkName name = run.run_name;
    name.min_time.clear();
    name.min_warmup_time.clear();
    name.time_type.clear();
    if (run.run_type == Run::RT_Aggregate) {
        // The suffix keeps a mean or median from overwriting the time of a single run under the
        // same name.
        return name.str() + "_" + run.aggregate_name;
    }
    return name.str();
}

void UseSoftwareRasteriser()
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
}

bool RunBenchmarks(int* argc, char** argv, RatioReporter& reporter)
{
    // Initialize removes the options it recognises from argv, so what is left after the program
    // name counts as unknown.
    benchmark::Initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(*argc, argv)) {
        return false;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return true;
}

}  // namespace quadrel::bench
