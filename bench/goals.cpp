// SPDX-License-Identifier: MIT
#include "goals.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

struct goal_registry {
    std::vector<ratio_goal> ratios;
    std::vector<slope_goal> slopes;
    std::vector<throughput_ratio> throughputs;
    std::vector<time_limit> limits;
};

goal_registry &registry() {
    static goal_registry goals;
    return goals;
}

struct run_result {
    double nanoseconds = 0;      // CPU time per iteration
    double real_nanoseconds = 0; // wall-clock time per iteration
    double items_per_second = 0;
    bool median = false;
};

std::string key_of(const benchmark::BenchmarkReporter::Run &run) {
    std::string key = run.run_name.function_name;
    for (const std::string *part : {&run.run_name.args, &run.run_name.threads}) {
        if (!part->empty()) {
            key += "/" + *part;
        }
    }
    return key;
}

double nanoseconds_per(benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kSecond:
        return 1e9;
    case benchmark::kMillisecond:
        return 1e6;
    case benchmark::kMicrosecond:
        return 1e3;
    case benchmark::kNanosecond:
        break;
    }
    return 1;
}

// Prints as the console reporter does and keeps each benchmark's median, or
// its only run when there are no repetitions.
class collecting_reporter : public benchmark::ConsoleReporter {
  public:
    collecting_reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred) {
                ++failures;
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single) {
                continue;
            }
            run_result &result = results[key_of(run)];
            result.nanoseconds = run.GetAdjustedCPUTime() * nanoseconds_per(run.time_unit);
            result.real_nanoseconds = run.GetAdjustedRealTime() * nanoseconds_per(run.time_unit);
            const auto items = run.counters.find("items_per_second");
            result.items_per_second = items != run.counters.end() ? items->second.value : 0;
            result.median = median;
        }
    }
    std::map<std::string, run_result> results;
    int failures = 0;
};

class goal_judgement {
  public:
    explicit goal_judgement(const std::map<std::string, run_result> &results) : results_(results) {}

    void ratio(const ratio_goal &goal) {
        const run_result *subject = find(goal.subject);
        const run_result *baseline = find(goal.baseline);
        if (subject == nullptr || baseline == nullptr) {
            return;
        }
        line(goal.what, subject->nanoseconds, baseline->nanoseconds, "ns", goal.limit);
    }

    void slope(const slope_goal &goal) {
        const run_result *subject_low = find(goal.subject_low);
        const run_result *subject_high = find(goal.subject_high);
        const run_result *baseline_low = find(goal.baseline_low);
        const run_result *baseline_high = find(goal.baseline_high);
        if (!subject_low || !subject_high || !baseline_low || !baseline_high) {
            return;
        }
        const double subject =
            (subject_high->nanoseconds - subject_low->nanoseconds) / goal.tables_between;
        const double baseline =
            (baseline_high->nanoseconds - baseline_low->nanoseconds) / goal.tables_between;
        line(goal.what, subject, baseline, "ns/table", goal.limit);
    }

    void throughput(const throughput_ratio &goal) {
        const run_result *subject = find(goal.subject);
        const run_result *baseline = find(goal.baseline);
        if (subject == nullptr || baseline == nullptr) {
            return;
        }
        line(goal.what, subject->items_per_second / 1e6, baseline->items_per_second / 1e6, "M/s",
             goal.at_least, bound_kind::at_least);
    }

    void limit(const time_limit &goal) {
        const run_result *subject = find(goal.subject);
        if (subject == nullptr) {
            return;
        }
        constexpr double per_microsecond = 1e3;
        const double microseconds = subject->real_nanoseconds / per_microsecond;
        const bool judged = goal.microseconds > 0;
        const bool holds = microseconds <= goal.microseconds;
        char limit[16] = "";
        if (judged) {
            std::snprintf(limit, sizeof limit, "<= %.0f", goal.microseconds);
            failed_ += holds ? 0 : 1;
        }
        std::printf("%-52s %9.2f %-4s %14s %7s %8s  %s\n", goal.what.c_str(), microseconds, "us",
                    "", "", limit,
                    !judged ? ""
                    : holds ? "yes"
                            : "NO");
    }

    int failed() const { return failed_; }

    static void header() {
        std::printf("\n%-52s %14s %14s %7s %8s  %s\n", "ratio (subject / baseline)", "subject",
                    "baseline", "ratio", "goal", "held");
    }

  private:
    const run_result *find(const std::string &name) const {
        const auto found = results_.find(name);
        return found != results_.end() ? &found->second : nullptr;
    }

    enum class bound_kind { at_most, at_least };

    // A limit of 0 shows the ratio without judging it.
    void line(const std::string &what, double subject, double baseline, const char *unit,
              double limit, bound_kind bound = bound_kind::at_most) {
        const double ratio = subject / baseline;
        char goal[16] = "";
        const char *held = "";
        if (limit > 0) {
            const bool at_most = bound == bound_kind::at_most;
            std::snprintf(goal, sizeof goal, "%s %.2f", at_most ? "<=" : ">=", limit);
            const bool holds = at_most ? ratio <= limit : ratio >= limit;
            held = holds ? "yes" : "NO";
            failed_ += holds ? 0 : 1;
        }
        std::printf("%-52s %9.2f %-4s %9.2f %-4s %7.3f %8s  %s\n", what.c_str(), subject, unit,
                    baseline, unit, ratio, goal, held);
    }

    const std::map<std::string, run_result> &results_;
    int failed_ = 0;
};

} // namespace

goal_set::goal_set(std::initializer_list<ratio_goal> ratios) {
    registry().ratios.insert(registry().ratios.end(), ratios);
}
goal_set::goal_set(std::initializer_list<slope_goal> slopes) {
    registry().slopes.insert(registry().slopes.end(), slopes);
}
goal_set::goal_set(const std::vector<ratio_goal> &ratios) {
    registry().ratios.insert(registry().ratios.end(), ratios.begin(), ratios.end());
}
goal_set::goal_set(std::initializer_list<throughput_ratio> throughputs) {
    registry().throughputs.insert(registry().throughputs.end(), throughputs);
}
goal_set::goal_set(std::initializer_list<time_limit> limits) {
    registry().limits.insert(registry().limits.end(), limits);
}

int run_and_judge(bool judge) {
    collecting_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    int failed_goals = 0;
    if (judge) {
        goal_judgement judgement(reporter.results);
        goal_judgement::header();
        for (const ratio_goal &goal : registry().ratios) {
            judgement.ratio(goal);
        }
        for (const slope_goal &goal : registry().slopes) {
            judgement.slope(goal);
        }
        for (const throughput_ratio &goal : registry().throughputs) {
            judgement.throughput(goal);
        }
        for (const time_limit &goal : registry().limits) {
            judgement.limit(goal);
        }
        failed_goals = judgement.failed();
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
