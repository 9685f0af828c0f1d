// Google Benchmark's results as the benchmarks' records: a line of NAME=VALUE
// fields for each run, its wall-clock time in ns (a spread such as cv as a
// fraction), with every counter.
#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <ostream>
#include <string>

// What stopped a run (SkipWithError), or nothing: Google Benchmark 1.8 and
// later (Debian 13's) call it skipped with a skip_message, earlier releases
// (Debian 12's 1.7) error_occurred with an error_message.
template <class Run>
auto stopped(const Run &run, int) -> decltype(run.error_occurred, std::string())
{
    return run.error_occurred ? run.error_message : std::string();
}
template <class Run>
auto stopped(const Run &run, long) -> decltype(run.skipped, std::string())
{
    return run.skipped ? run.skip_message : std::string();
}

class RecordReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context &) override { return true; }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        std::ostream &out = GetOutputStream();
        for (const Run &run : runs) {
            out << "name=" << run.run_name.str();
            if (run.run_type == Run::RT_Aggregate)
                out << " stat=" << run.aggregate_name;
            std::string error = stopped(run, 0);
            if (!error.empty()) {
                out << " error=" << nospaces(error) << '\n';
                failed = true;
                continue;
            }
            if (run.aggregate_unit == benchmark::kPercentage)
                out << " real=" << run.real_accumulated_time;
            else
                out << " real_ns="
                    << run.GetAdjustedRealTime() * 1e9 /
                           benchmark::GetTimeUnitMultiplier(run.time_unit);
            for (const auto &counter : run.counters)
                out << ' ' << counter.first << '=' << counter.second.value;
            out << '\n';
        }
    }

    bool failed = false;

    static std::string nospaces(std::string text)
    {
        std::replace(text.begin(), text.end(), ' ', '_');
        return text;
    }
};

// Runs the benchmarks the command line picks, printing their records; 1 when
// one of them stopped with an error, so that a run of them fails on it.
inline int runrecorded(int *argc, char *argv[])
{
    benchmark::Initialize(argc, argv);
    RecordReporter records;
    benchmark::RunSpecifiedBenchmarks(&records);
    benchmark::Shutdown();
    return records.failed ? 1 : 0;
}
