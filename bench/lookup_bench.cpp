// SPDX-License-Identifier: MIT
// error_message against the bare search, the bare search after one atomic
// exchange, the same search inside the C library's mutex, and strerror.
#include "baselines.h"
#include "calls.h"
#include "fixtures.h"
#include "goals.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

using bench::hand_linked_dynamic_list;
using bench::numbered_tables;
using bench::opaque;
using bench::scoped_locale;

// A code in the last of state.range(0) tables of the dynamic list, looked up
// by lookup.
void last_of(benchmark::State &state, const char *(*lookup)(error_code)) {
    const numbered_tables tables(static_cast<int>(state.range(0)));
    const hand_linked_dynamic_list list(tables);
    lookup = opaque(lookup);
    const bench::call_chain chain;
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
void exchange_loop_last_of(benchmark::State &state) {
    last_of(state, bench::exchange_lookup);
}
void mutex_loop_last_of(benchmark::State &state) {
    last_of(state, bench::mutex_lookup);
}

constexpr int table_counts[] = {1, 8, 64, 512};
constexpr int fewest = table_counts[0];
constexpr int most = table_counts[std::size(table_counts) - 1];

void each_table_count(benchmark::internal::Benchmark *family) {
    for (const int count : table_counts) {
        family->Arg(count);
    }
}

BENCHMARK(error_message_last_of)->Apply(each_table_count);
BENCHMARK(bare_loop_last_of)->Apply(each_table_count);
BENCHMARK(exchange_loop_last_of)->Apply(each_table_count);
BENCHMARK(mutex_loop_last_of)->Apply(each_table_count);

// What the lock may add. With one table its exchange is most of the time,
// and what that costs against a short walk differs from one machine to the
// next, so the goal is set against the walk after one exchange; with 512 it
// is next to nothing beside the bare walk.
constexpr double lock_at_fewest = 1.6;
constexpr double lock_at_most = 1.1;
// Nothing per table.
constexpr double walk_only = 1.2;

std::string name_last_of(const char *name, int count) {
    return std::string(name) + "_last_of/" + std::to_string(count);
}

const bench::goal_set list_walk{[] {
    std::vector<bench::goal> goals;
    goals.push_back({"error_message, last of 1 / exchange + loop",
                     name_last_of("error_message", fewest), name_last_of("exchange_loop", fewest),
                     lock_at_fewest});
    for (const int count : table_counts) {
        goals.push_back({"error_message, last of " + std::to_string(count) + " / bare loop",
                         name_last_of("error_message", count), name_last_of("bare_loop", count),
                         count == most ? lock_at_most : 0});
    }
    // For information: what one exchange costs here beside the shortest walk.
    goals.push_back({"exchange + loop, last of 1 / bare loop",
                     name_last_of("exchange_loop", fewest), name_last_of("bare_loop", fewest), 0});
    // For information: against guarding the lists by hand.
    for (const int count : {fewest, most}) {
        goals.push_back({"error_message, last of " + std::to_string(count) + " / loop + mutex",
                         name_last_of("error_message", count), name_last_of("mutex_loop", count),
                         0});
    }
    goals.push_back({"loop + mutex, last of 1 / bare loop", name_last_of("mutex_loop", fewest),
                     name_last_of("bare_loop", fewest), 0});
    return goals;
}()};
const bench::goal_set per_table{{
    .what = "error_message per table / bare loop per table",
    .subject = name_last_of("error_message", most),
    .baseline = name_last_of("bare_loop", most),
    .limit = walk_only,
    .subject_low = name_last_of("error_message", fewest),
    .baseline_low = name_last_of("bare_loop", fewest),
    .tables_between = most - fewest,
}};

// The same operations in the C locale and in C.UTF-8, where the C library's
// texts go through the message catalogue machinery.
template <typename Code, typename Text>
void in_locale(benchmark::State &state, const char *locale, Text *(*text_of)(Code), Code code) {
    const scoped_locale program_locale(locale);
    if (!program_locale.ok()) {
        state.SkipWithError("locale not available");
        return;
    }
    text_of = opaque(text_of);
    const bench::call_chain chain;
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
    const numbered_tables tables(1);
    const hand_linked_dynamic_list list(tables);
    in_locale(state, locale, error_message, tables.last_code());
}

BENCHMARK_CAPTURE(strerror_enoent, C, "C");
BENCHMARK_CAPTURE(strerror_enoent, C_UTF8, "C.UTF-8");
BENCHMARK_CAPTURE(error_message_enoent, C, "C");
BENCHMARK_CAPTURE(error_message_enoent, C_UTF8, "C.UTF-8");
BENCHMARK_CAPTURE(error_message_table_code, C, "C");
BENCHMARK_CAPTURE(error_message_table_code, C_UTF8, "C.UTF-8");

// A table's text at least three times as fast as the C library's for an
// errno; a system code's text as fast as the C library gives it.
constexpr double table_text_against_strerror = 0.35;
constexpr double system_text_against_strerror = 1.1;

const bench::goal_set against_strerror{
    bench::goal{"error_message table code / strerror, C", "error_message_table_code/C",
                "strerror_enoent/C", table_text_against_strerror},
    bench::goal{"error_message table code / strerror, C.UTF-8", "error_message_table_code/C_UTF8",
                "strerror_enoent/C_UTF8", table_text_against_strerror},
    bench::goal{"error_message(ENOENT) / strerror, C", "error_message_enoent/C",
                "strerror_enoent/C", system_text_against_strerror},
    bench::goal{"error_message(ENOENT) / strerror, C.UTF-8", "error_message_enoent/C_UTF8",
                "strerror_enoent/C_UTF8", system_text_against_strerror},
};

// Timed for information only: the fallback is rare and held to no goal;
// the goal of error_table_name is on its instruction count.
void text_of_unregistered(benchmark::State &state, const char *(*text_of)(error_code)) {
    text_of = opaque(text_of);
    const bench::call_chain chain;
    error_code code = bench::unregistered_code;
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
