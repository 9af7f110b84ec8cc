// SPDX-License-Identifier: MIT
// snag_right against the bare search of the same caller-owned list.
#include "baselines.h"
#include "calls.h"
#include "fixtures.h"
#include "goals.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Times snag_right and a bare range search, each looking up the last table's code in a
// caller-owned list. The result of a lookup passes through chain.after, which yields the next
// code, so each iteration depends on the one before. The table counts set both the benchmark
// arguments and the goals on the ratio.
void last_of(benchmark::State &state, const char *(*lookup)(const et_list *, error_code)) {
    const bench::numbered_tables tables(static_cast<int>(state.range(0)));
    const bench::caller_owned_list list(tables);
    lookup = bench::opaque(lookup);
    const et_list *head = list.head();
    const bench::call_chain chain;
    error_code code = tables.last_code();
    for (auto _ : state) {
        code = chain.after(code, lookup(head, code));
    }
}

void snag_right_last_of(benchmark::State &state) {
    last_of(state, snag_right);
}
void range_loop_last_of(benchmark::State &state) {
    last_of(state, bench::bare_range_lookup);
}

constexpr int table_counts[] = {1, 8, 64};

void each_table_count(benchmark::internal::Benchmark *family) {
    for (const int count : table_counts) {
        family->Arg(count);
    }
}

BENCHMARK(snag_right_last_of)->Apply(each_table_count);
BENCHMARK(range_loop_last_of)->Apply(each_table_count);

// snag_right adds nothing to the walk.
constexpr double walk_only = 1.1;

const bench::goal_set caller_lists{[] {
    std::vector<bench::goal> goals;
    for (const int count : table_counts) {
        // These strings must match the benchmark functions' names: 64 gives snag_right_last_of/64
        // and range_loop_last_of/64. If either has no result, judged_line drops the goal without
        // failing it.
        const std::string of = "_last_of/" + std::to_string(count);
        goals.push_back({"snag_right, last of " + std::to_string(count) + " / bare loop",
                         "snag_right" + of, "range_loop" + of, walk_only});
    }
    return goals;
}()};

} // namespace
