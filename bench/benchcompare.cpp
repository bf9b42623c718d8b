/*
 * Builds the SQLite sample files and runs the registered benchmarks, printing paired timings as
 * ratios. The files must exist before benchmarks that read them are registered, and runComparisons
 * comes last. Its reporter collects times during the run, and the table is printed from them
 * afterwards.
 */
#include "benchcompare.h"

#include "sampledata.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <map>
#include <string>
#include <vector>

namespace {

// The console report, keeping each run's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // Aggregates are skipped, and a repeated run overwrites the earlier time. The function
        // name carries no suffix such as the minimum time, so pairs still match.
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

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

int runComparisons(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-52s %12s %12s %8s\n", "operation", "ours (ns)", "raw (ns)", "ratio");
    for (const auto &[name, ours] : reporter.times) {
        // Only the first slash splits: "ours/ORDERVIEW 100k/1M: x" is paired with "raw/ORDERVIEW
        // 100k/1M: x". At 300 ns against 200 the ratio is 1.50.
        std::size_t slash = name.find('/');
        if (slash == std::string::npos || name.compare(0, slash, "raw") == 0)
            continue;
        const std::string operation = name.substr(slash + 1);
        auto raw = reporter.times.find("raw/" + operation);
        if (raw != reporter.times.end())
            std::printf("%-52s %12.0f %12.0f %8.2f\n", operation.c_str(), ours, raw->second, ours / raw->second);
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
