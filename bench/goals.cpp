// SPDX-License-Identifier: MIT
#include "goals.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <unistd.h>
#include <vector>

namespace bench {

namespace {

struct Registry {
    std::vector<RatioGoal> ratios;
    std::vector<SlopeGoal> slopes;
    std::vector<ThroughputRatio> throughputs;
    std::vector<TimeLimit> limits;
};

Registry &registry() {
    static Registry goals;
    return goals;
}

struct Result {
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
class CollectingReporter : public benchmark::ConsoleReporter {
  public:
    CollectingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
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
            Result &result = results[key_of(run)];
            result.nanoseconds = run.GetAdjustedCPUTime() * nanoseconds_per(run.time_unit);
            result.real_nanoseconds = run.GetAdjustedRealTime() * nanoseconds_per(run.time_unit);
            const auto items = run.counters.find("items_per_second");
            result.items_per_second = items != run.counters.end() ? items->second.value : 0;
            result.median = median;
        }
    }
    std::map<std::string, Result> results;
    int failures = 0;
};

class Judgement {
  public:
    explicit Judgement(const std::map<std::string, Result> &results) : results_(results) {}

    void ratio(const RatioGoal &goal) {
        const Result *subject = find(goal.subject);
        const Result *baseline = find(goal.baseline);
        if (subject == nullptr || baseline == nullptr) {
            return;
        }
        line(goal.what, subject->nanoseconds, baseline->nanoseconds, "ns", goal.limit);
    }

    void slope(const SlopeGoal &goal) {
        const Result *subject_low = find(goal.subject_low);
        const Result *subject_high = find(goal.subject_high);
        const Result *baseline_low = find(goal.baseline_low);
        const Result *baseline_high = find(goal.baseline_high);
        if (!subject_low || !subject_high || !baseline_low || !baseline_high) {
            return;
        }
        const double subject =
            (subject_high->nanoseconds - subject_low->nanoseconds) / goal.tables_between;
        const double baseline =
            (baseline_high->nanoseconds - baseline_low->nanoseconds) / goal.tables_between;
        line(goal.what, subject, baseline, "ns/table", goal.limit);
    }

    void throughput(const ThroughputRatio &goal) {
        const Result *subject = find(goal.subject);
        const Result *baseline = find(goal.baseline);
        if (subject == nullptr || baseline == nullptr) {
            return;
        }
        line(goal.what, subject->items_per_second / 1e6, baseline->items_per_second / 1e6, "M/s",
             goal.at_least, Bound::at_least);
    }

    void limit(const TimeLimit &goal) {
        const Result *subject = find(goal.subject);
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
    const Result *find(const std::string &name) const {
        const auto found = results_.find(name);
        return found != results_.end() ? &found->second : nullptr;
    }

    enum class Bound { at_most, at_least };

    // A limit of 0 shows the ratio without judging it.
    void line(const std::string &what, double subject, double baseline, const char *unit,
              double limit, Bound bound = Bound::at_most) {
        const double ratio = subject / baseline;
        char goal[16] = "";
        const char *held = "";
        if (limit > 0) {
            const bool at_most = bound == Bound::at_most;
            std::snprintf(goal, sizeof goal, "%s %.2f", at_most ? "<=" : ">=", limit);
            const bool holds = at_most ? ratio <= limit : ratio >= limit;
            held = holds ? "yes" : "NO";
            failed_ += holds ? 0 : 1;
        }
        std::printf("%-52s %9.2f %-4s %9.2f %-4s %7.3f %8s  %s\n", what.c_str(), subject, unit,
                    baseline, unit, ratio, goal, held);
    }

    const std::map<std::string, Result> &results_;
    int failed_ = 0;
};

} // namespace

Goals::Goals(std::initializer_list<RatioGoal> ratios) {
    registry().ratios.insert(registry().ratios.end(), ratios);
}
Goals::Goals(std::initializer_list<SlopeGoal> slopes) {
    registry().slopes.insert(registry().slopes.end(), slopes);
}
Goals::Goals(const std::vector<RatioGoal> &ratios) {
    registry().ratios.insert(registry().ratios.end(), ratios.begin(), ratios.end());
}
Goals::Goals(std::initializer_list<ThroughputRatio> throughputs) {
    registry().throughputs.insert(registry().throughputs.end(), throughputs);
}
Goals::Goals(std::initializer_list<TimeLimit> limits) {
    registry().limits.insert(registry().limits.end(), limits);
}

int run_and_judge(bool judge) {
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    int failed_goals = 0;
    if (judge) {
        Judgement judgement(reporter.results);
        Judgement::header();
        for (const RatioGoal &goal : registry().ratios) {
            judgement.ratio(goal);
        }
        for (const SlopeGoal &goal : registry().slopes) {
            judgement.slope(goal);
        }
        for (const ThroughputRatio &goal : registry().throughputs) {
            judgement.throughput(goal);
        }
        for (const TimeLimit &goal : registry().limits) {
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
