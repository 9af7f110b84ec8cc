// The goals that a run of the benchmarks is judged by. Every goal compares
// two benchmarks of the same run; absolute times are never judged.
//
// Benchmarks are named here as "function/args/threads:T", the parts that
// exist, e.g. "error_message_last_of/64" or "lookup_threads/1/threads:8".
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace bench {

// median time of subject / median time of baseline must be at most limit;
// a limit of 0 shows the ratio without judging it.
struct RatioGoal {
    std::string what;
    std::string subject;
    std::string baseline;
    double limit;
};

// The growth per table, (time at high - time at low) / (high - low tables),
// of the subject against the baseline: at most limit.
struct SlopeGoal {
    std::string what;
    std::string subject_low, subject_high;
    std::string baseline_low, baseline_high;
    int tables_between;
    double limit;
};

// Items per second of subject / items per second of baseline, shown only.
struct ThroughputRatio {
    std::string what;
    std::string subject;
    std::string baseline;
};

// Registered at start-up by each benchmark file, next to its benchmarks.
struct Goals {
    explicit Goals(std::initializer_list<RatioGoal> ratios);
    explicit Goals(std::initializer_list<SlopeGoal> slopes);
    explicit Goals(std::initializer_list<ThroughputRatio> throughputs);
    explicit Goals(const std::vector<RatioGoal> &ratios);
};

// Runs the benchmarks selected by the command line and prints their results;
// if judge is true, then also the table of ratios and goals. Returns the exit
// status: 1 when a benchmark failed or a judged goal does not hold.
int run_and_judge(bool judge);

} // namespace bench
