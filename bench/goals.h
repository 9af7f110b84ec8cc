// SPDX-License-Identifier: MIT
// The goals that a run of the benchmarks is judged by. Each compares two
// benchmarks of the same run by their medians, except a time limit, which
// bounds one benchmark's wall-clock time.
//
// Benchmarks are named here as "function/args/threads:T", the parts that
// exist, e.g. "error_message_last_of/64" or "lookup_threads/1/threads:8".
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace bench {

enum class measure {
    time,       // CPU time per iteration: subject / baseline at most limit
    throughput, // items per second: subject / baseline at least limit
    time_limit, // wall-clock time of subject alone, in microseconds: at most limit
};

struct goal {
    std::string what;
    std::string subject;
    std::string baseline; // none for a time limit
    double limit;         // 0 shows the figures without judging them
    measure by = measure::time;
    // A slope: the time per table from these benchmarks, tables_between
    // tables fewer, up to subject and baseline.
    std::string subject_low = {};
    std::string baseline_low = {};
    int tables_between = 0;
};

// Registered at start-up by each benchmark file, next to its benchmarks.
struct goal_set {
    explicit goal_set(const std::vector<goal> &goals);
    goal_set(std::initializer_list<goal> goals);
};

// Runs the benchmarks selected by the command line and prints their results;
// if judge is true, then also the table of ratios and goals. Returns the exit
// status: 1 when a benchmark failed or a judged goal does not hold.
int run_and_judge(bool judge);

} // namespace bench
