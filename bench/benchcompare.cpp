#include "benchcompare.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// The console report, keeping each run's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int runComparisons(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-52s %12s %12s %8s\n", "operation", "ours (ns)", "raw (ns)", "ratio");
    for (const auto &[name, ours] : reporter.times) {
        if (name.rfind("engine/", 0) != 0)
            continue;
        auto raw = reporter.times.find("raw/" + name.substr(7));
        if (raw != reporter.times.end())
            std::printf("%-52s %12.0f %12.0f %8.2f\n", name.substr(7).c_str(), ours, raw->second, ours / raw->second);
    }
    benchmark::Shutdown();
    return 0;
}
