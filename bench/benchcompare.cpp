#include "benchcompare.h"

#include "sampledata.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <map>
#include <string>
#include <vector>

namespace {

// The console report, keeping each repetition's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::vector<double>> times;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Adds an argument unless the command line gives that option.
void defaultArgument(std::vector<char *> *args, const char *option, char *argument)
{
    for (char *arg : *args)
        if (std::string(arg).rfind(option, 0) == 0)
            return;
    args->push_back(argument);
}

} // namespace

String benchFile(const String &dir, const char *file,
                 std::initializer_list<std::pair<const char *, std::int64_t>> tables)
{
    String path = dir + "/" + file;
    sqlite3 *db = nullptr;
    sqlite3_open(path.c_str(), &db);
    for (const auto &[table, rows] : tables) {
        // An existing table is kept, whatever row count is asked for.
        if (sampledata::hasTable(db, table))
            continue;
        std::fprintf(stderr, "creating %s in %s...\n", table, path.c_str());
        String error;
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr, nullptr);
        if (!sampledata::createTable(db, table, rows, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            // Exiting before COMMIT discards the partly filled table, so the next run creates it
            // again.
            std::exit(1);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
    return path;
}

// Runs the benchmarks (by default five repetitions, each benchmark's repetitions interleaved
// at random with the others'), then prints for each operation the median time of every side
// and, for each side beside "raw", the median and range of the ratios of its repetitions to
// raw's repetitions of the same number.
int runComparisons(int argc, char **argv)
{
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char *> args(argv, argv + argc);
    defaultArgument(&args, "--benchmark_repetitions", repetitions);
    defaultArgument(&args, "--benchmark_enable_random_interleaving", interleaving);
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-64s %8s %12s %12s %8s %15s\n", "operation", "side", "side (ns)", "raw (ns)", "ratio", "range");
    for (const auto &[name, times] : reporter.times) {
        const std::size_t slash = name.find('/');
        if (slash == std::string::npos || name.compare(0, slash, "raw") == 0)
            continue;
        const std::string side = name.substr(0, slash), operation = name.substr(slash + 1);
        auto raw = reporter.times.find("raw/" + operation);
        if (raw == reporter.times.end())
            continue;
        std::vector<double> ratios;
        for (std::size_t i = 0; i < times.size() && i < raw->second.size(); ++i)
            ratios.push_back(times[i] / raw->second[i]);
        std::printf("%-64s %8s %12.0f %12.0f %8.2f %7.2f-%-7.2f\n", operation.c_str(), side.c_str(), median(times),
                    median(raw->second), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()));
    }
    benchmark::Shutdown();
    return 0;
}

String benchDirectory()
{
    const char *env = std::getenv("QMK_BENCH_DIR");
    const String dir = env ? env : (std::filesystem::temp_directory_path() / "quillmark-bench").string();
    std::filesystem::create_directories(dir);
    return dir;
}
