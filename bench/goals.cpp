// SPDX-License-Identifier: MIT
#include "goals.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <unistd.h>

namespace bench {

namespace {

// Gathers goals during static initialization, runs the benchmarks and checks the results against
// those goals. The goal_set constructors append to one shared list, a function-local static, so it
// exists whichever source file is initialized first. run_and_judge lets a collecting_reporter
// store figures under names built by key_of, then hands each goal to judged_line, which looks up
// the same names. The run must finish before judging, which reads only stored figures.
std::vector<goal> &registry() {
    static std::vector<goal> goals;
    return goals;
}

// Both times hold seconds as ReportRuns stores them; judged_line scales them for printing.
// items_per_second stays 0 for a benchmark without that counter.
struct run_result {
    double nanoseconds = 0;      // CPU time per iteration
    double real_nanoseconds = 0; // wall-clock time per iteration
    double items_per_second = 0;
};

// Leaves out the other parts of the run name, such as real_time, so goals need not spell them. For
// lookup_threads with argument 1 and eight threads the key is lookup_threads/1/threads:8; an empty
// part adds no slash.
std::string key_of(const benchmark::BenchmarkReporter::Run &run) {
    std::string key = run.run_name.function_name;
    for (const std::string *part : {&run.run_name.args, &run.run_name.threads}) {
        if (!part->empty()) {
            key += "/" + *part;
        }
    }
    return key;
}

// Prints as the console reporter does and keeps each benchmark's median, or
// its only run when there are no repetitions.
class collecting_reporter : public benchmark::ConsoleReporter {
  public:
    collecting_reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // A failed run stores no figures, but the count makes run_and_judge return 1 even with
            // judging off.
            if (run.error_occurred) {
                ++failures;
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (median || single) {
                // The multiplier is how many of the run's own units make a second, so 250 ns is
                // stored as 250 / 1e9 and benchmarks in different units compare directly.
                const double per_unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
                const auto items = run.counters.find("items_per_second");
                results[key_of(run)] = {run.GetAdjustedCPUTime() / per_unit,
                                        run.GetAdjustedRealTime() / per_unit,
                                        items != run.counters.end() ? items->second.value : 0};
            }
        }
    }
    std::map<std::string, run_result> results; // times in seconds until judged
    int failures = 0;
};

// One line of the table; false when the goal is judged and does not hold.
bool judged_line(const goal &goal, const std::map<std::string, run_result> &results) {
    // Gives nothing when a named benchmark has no stored result. A slope cancels the fixed cost of
    // a call: 1032 ns at 512 tables less 10 ns at 1, over tables_between 511, is 2 ns per table.
    const auto figure = [&](const std::string &name,
                            const std::string &low) -> std::optional<double> {
        const auto found = results.find(name);
        const auto found_low = results.find(low);
        if (found == results.end() || (!low.empty() && found_low == results.end())) {
            return std::nullopt;
        }
        const run_result &run = found->second;
        switch (goal.by) {
        case measure::throughput:
            return run.items_per_second / 1e6;
        case measure::time_limit:
            return run.real_nanoseconds * 1e6;
        case measure::time:
            break;
        }
        return low.empty()
                   ? run.nanoseconds * 1e9
                   : (run.nanoseconds - found_low->second.nanoseconds) * 1e9 / goal.tables_between;
    };
    const std::optional<double> subject = figure(goal.subject, goal.subject_low);
    // A goal whose benchmark was filtered out prints no row and counts as held, so a partial run
    // can still return 0.
    if (!subject) {
        return true; // not run
    }
    const bool at_least = goal.by == measure::throughput;
    const char *unit = at_least ? "M/s" : goal.subject_low.empty() ? "ns" : "ns/table";
    double judged = *subject;
    if (goal.by == measure::time_limit) {
        std::printf("%-52s %9.2f %-4s %14s %7s", goal.what.c_str(), *subject, "us", "", "");
    } else {
        const std::optional<double> baseline = figure(goal.baseline, goal.baseline_low);
        if (!baseline) {
            return true;
        }
        judged = *subject / *baseline;
        std::printf("%-52s %9.2f %-4s %9.2f %-4s %7.3f", goal.what.c_str(), *subject, unit,
                    *baseline, unit, judged);
    }
    // Throughput must reach the limit; the other measures must not exceed it. With limit 1.1, 105
    // ns against 100 ns gives 1.05 and holds, while 120 ns gives 1.2 and does not.
    const bool holds = goal.limit == 0 || (at_least ? judged >= goal.limit : judged <= goal.limit);
    if (goal.limit == 0) {
        std::printf(" %8s\n", "");
    } else {
        std::printf(" %s %5.2f  %s\n", at_least ? ">=" : "<=", goal.limit, holds ? "yes" : "NO");
    }
    return holds;
}

} // namespace

goal_set::goal_set(const std::vector<goal> &goals) {
    registry().insert(registry().end(), goals.begin(), goals.end());
}
goal_set::goal_set(std::initializer_list<goal> goals) : goal_set(std::vector<goal>(goals)) {}

int run_and_judge(bool judge) {
    collecting_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    int failed_goals = 0;
    if (judge) {
        std::printf("\n%-52s %14s %14s %7s %8s  %s\n", "ratio (subject / baseline)", "subject",
                    "baseline", "ratio", "goal", "held");
        for (const goal &goal : registry()) {
            failed_goals += judged_line(goal, reporter.results) ? 0 : 1;
        }
    } else {
        // Single iterations say nothing about speed.
        std::printf("\nquick run: %zu benchmarks ran once each; no ratio judged\n",
                    reporter.results.size());
    }
    if (reporter.failures > 0) {
        std::printf("%d benchmark(s) failed to run\n", reporter.failures);
    }
    if (failed_goals > 0) {
        std::printf("%d goal(s) do not hold\n", failed_goals);
    }
    return reporter.failures > 0 || failed_goals > 0 ? 1 : 0;
}

} // namespace bench
