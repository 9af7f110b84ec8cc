// snag_right against the bare search of the same caller-owned list.
#include "baselines.h"
#include "calls.h"
#include "fixtures.h"
#include "goals.h"

#include <benchmark/benchmark.h>

namespace {

void last_of(benchmark::State &state, const char *(*lookup)(const et_list *, error_code)) {
    const bench::NumberedTables tables(static_cast<int>(state.range(0)));
    const bench::CallerList list(tables);
    lookup = bench::opaque(lookup);
    const et_list *head = list.head();
    const bench::Chain chain;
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

BENCHMARK(snag_right_last_of)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(range_loop_last_of)->Arg(1)->Arg(8)->Arg(64);

const bench::Goals caller_lists{
    bench::RatioGoal{"snag_right, last of 1 / bare loop", "snag_right_last_of/1",
                     "range_loop_last_of/1", 1.1},
    bench::RatioGoal{"snag_right, last of 8 / bare loop", "snag_right_last_of/8",
                     "range_loop_last_of/8", 1.1},
    bench::RatioGoal{"snag_right, last of 64 / bare loop", "snag_right_last_of/64",
                     "range_loop_last_of/64", 1.1},
};

} // namespace
