// SPDX-License-Identifier: MIT
// The goals that a run of the benchmarks is judged by. Every goal compares
// two benchmarks of the same run, except a time limit (time_limit) that is
// an absolute bound.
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
struct ratio_goal {
    std::string what;
    std::string subject;
    std::string baseline;
    double limit;
};

// The growth per table, (time at high - time at low) / (high - low tables),
// of the subject against the baseline: at most limit.
struct slope_goal {
    std::string what;
    std::string subject_low, subject_high;
    std::string baseline_low, baseline_high;
    int tables_between;
    double limit;
};

// Items per second of subject / items per second of baseline: at least
// at_least; 0 shows the ratio without judging it.
struct throughput_ratio {
    std::string what;
    std::string subject;
    std::string baseline;
    double at_least;
};

// The median wall-clock time of one iteration of subject: at most
// microseconds. For an operation whose cost matters in itself, such as the
// wait that it imposes on other threads.
struct time_limit {
    std::string what;
    std::string subject;
    double microseconds;
};

// Registered at start-up by each benchmark file, next to its benchmarks.
struct goal_set {
    explicit goal_set(std::initializer_list<ratio_goal> ratios);
    explicit goal_set(std::initializer_list<slope_goal> slopes);
    explicit goal_set(std::initializer_list<throughput_ratio> throughputs);
    explicit goal_set(std::initializer_list<time_limit> limits);
    explicit goal_set(const std::vector<ratio_goal> &ratios);
};

// Runs the benchmarks selected by the command line and prints their results;
// if judge is true, then also the table of ratios and goals. Returns the exit
// status: 1 when a benchmark failed or a judged goal does not hold.
int run_and_judge(bool judge);

} // namespace bench
