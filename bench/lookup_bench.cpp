// error_message against the bare search, the lock it takes, and strerror.
#include "baselines.h"
#include "calls.h"
#include "fixtures.h"
#include "goals.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstring>

namespace {

using bench::HandLinkedDynamicList;
using bench::NumberedTables;
using bench::ProgramLocale;

using bench::opaque;

// A code in the last of state.range(0) tables of the dynamic list, looked up
// by lookup.
void last_of(benchmark::State &state, const char *(*lookup)(error_code)) {
    const NumberedTables tables(static_cast<int>(state.range(0)));
    const HandLinkedDynamicList list(tables);
    lookup = opaque(lookup);
    const bench::Chain chain;
    error_code code = tables.last_code();
    for (auto _ : state) {
        code = chain.after(code, lookup(code));
    }
}

void error_message_last_of(benchmark::State &state) {
    last_of(state, error_message);
}
void bare_loop_last_of(benchmark::State &state) {
    last_of(state, bench::bare_lookup);
}
void locked_loop_last_of(benchmark::State &state) {
    last_of(state, bench::locked_bare_lookup);
}

BENCHMARK(error_message_last_of)->Arg(1)->Arg(8)->Arg(64)->Arg(512);
BENCHMARK(bare_loop_last_of)->Arg(1)->Arg(8)->Arg(64)->Arg(512);
BENCHMARK(locked_loop_last_of)->Arg(1)->Arg(8)->Arg(64)->Arg(512);

const bench::Goals list_walk{
    bench::RatioGoal{"error_message, last of 1 / loop + lock", "error_message_last_of/1",
                     "locked_loop_last_of/1", 1.2},
    bench::RatioGoal{"error_message, last of 8 / loop + lock", "error_message_last_of/8",
                     "locked_loop_last_of/8", 1.2},
    bench::RatioGoal{"error_message, last of 64 / loop + lock", "error_message_last_of/64",
                     "locked_loop_last_of/64", 1.2},
    bench::RatioGoal{"error_message, last of 512 / loop + lock", "error_message_last_of/512",
                     "locked_loop_last_of/512", 1.2},
    bench::RatioGoal{"error_message, last of 1 / bare loop", "error_message_last_of/1",
                     "bare_loop_last_of/1", 0},
    bench::RatioGoal{"error_message, last of 512 / bare loop", "error_message_last_of/512",
                     "bare_loop_last_of/512", 0},
    bench::RatioGoal{"loop + lock, last of 1 / bare loop", "locked_loop_last_of/1",
                     "bare_loop_last_of/1", 0},
};
const bench::Goals per_table{bench::SlopeGoal{
    "error_message per table / bare loop per table", "error_message_last_of/1",
    "error_message_last_of/512", "bare_loop_last_of/1", "bare_loop_last_of/512", 511, 1.2}};

// The same operations in the C locale and in C.UTF-8, where the C library's
// texts go through the message catalogue machinery.
template <typename Code, typename Text>
void in_locale(benchmark::State &state, const char *locale, Text *(*text_of)(Code), Code code) {
    const ProgramLocale program_locale(locale);
    if (!program_locale.ok()) {
        state.SkipWithError("locale not available");
        return;
    }
    text_of = opaque(text_of);
    const bench::Chain chain;
    for (auto _ : state) {
        code = chain.after(code, text_of(code));
    }
}

void strerror_enoent(benchmark::State &state, const char *locale) {
    in_locale(state, locale, std::strerror, ENOENT);
}

void error_message_enoent(benchmark::State &state, const char *locale) {
    in_locale(state, locale, error_message, error_code{ENOENT});
}

void error_message_table_code(benchmark::State &state, const char *locale) {
    const NumberedTables tables(1);
    const HandLinkedDynamicList list(tables);
    in_locale(state, locale, error_message, tables.last_code());
}

BENCHMARK_CAPTURE(strerror_enoent, C, "C");
BENCHMARK_CAPTURE(strerror_enoent, C_UTF8, "C.UTF-8");
BENCHMARK_CAPTURE(error_message_enoent, C, "C");
BENCHMARK_CAPTURE(error_message_enoent, C_UTF8, "C.UTF-8");
BENCHMARK_CAPTURE(error_message_table_code, C, "C");
BENCHMARK_CAPTURE(error_message_table_code, C_UTF8, "C.UTF-8");

const bench::Goals against_strerror{
    bench::RatioGoal{"error_message table code / strerror, C", "error_message_table_code/C",
                     "strerror_enoent/C", 0.35},
    bench::RatioGoal{"error_message table code / strerror, C.UTF-8",
                     "error_message_table_code/C_UTF8", "strerror_enoent/C_UTF8", 0.35},
    bench::RatioGoal{"error_message(ENOENT) / strerror, C", "error_message_enoent/C",
                     "strerror_enoent/C", 1.1},
    bench::RatioGoal{"error_message(ENOENT) / strerror, C.UTF-8", "error_message_enoent/C_UTF8",
                     "strerror_enoent/C_UTF8", 1.1},
};

// Timed for information; their goal is on instruction counts.
void text_of_unregistered(benchmark::State &state, const char *(*text_of)(error_code)) {
    text_of = opaque(text_of);
    const bench::Chain chain;
    error_code code = 0x79F9E907; // table "demo", not registered
    for (auto _ : state) {
        code = chain.after(code, text_of(code));
    }
}

void error_message_fallback(benchmark::State &state) {
    text_of_unregistered(state, error_message);
}
void table_name(benchmark::State &state) {
    text_of_unregistered(state, error_table_name);
}

BENCHMARK(error_message_fallback);
BENCHMARK(table_name);

} // namespace
