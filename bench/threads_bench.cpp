// SPDX-License-Identifier: MIT
// Lookups of registered tables from one thread and from T at once, where T
// is min(8, cores / 2); and a registration while T threads look codes up.
#include "baselines.h"
#include "fixtures.h"
#include "goals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int most_threads = 8;

// Half the cores, so that the threads need not share one.
const int thread_count = [] {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores / 2, 1, most_threads);
}();

struct shared_tables {
    explicit shared_tables(int count) : tables(count), registration(tables) {}
    bench::numbered_tables tables;
    bench::registered_tables registration;
};

// Set up once per run, before the threads start and after they end.
std::unique_ptr<shared_tables> registered;

void register_tables(const benchmark::State &state) {
    registered = std::make_unique<shared_tables>(static_cast<int>(state.range(0)));
}
void remove_tables(const benchmark::State &) {
    registered.reset();
}

void from_threads(benchmark::State &state, const char *(*lookup)(error_code)) {
    error_code code = registered->tables.last_code();
    for (auto _ : state) {
        benchmark::DoNotOptimize(code);
        benchmark::DoNotOptimize(lookup(code));
    }
    state.SetItemsProcessed(state.iterations());
}

void lookup_threads(benchmark::State &state) {
    from_threads(state, error_message);
}
void bare_loop_threads(benchmark::State &state) {
    from_threads(state, bench::bare_lookup);
}
void exchange_loop_threads(benchmark::State &state) {
    from_threads(state, bench::exchange_lookup);
}
void mutex_loop_threads(benchmark::State &state) {
    from_threads(state, bench::mutex_lookup);
}

constexpr int table_counts[] = {1, 64};

void on_tables(benchmark::internal::Benchmark *family) {
    for (const int count : table_counts) {
        family->Arg(count);
    }
    family->Setup(register_tables)->Teardown(remove_tables)->UseRealTime();
}

BENCHMARK(lookup_threads)->Apply(on_tables)->Threads(1)->Threads(thread_count);
BENCHMARK(bare_loop_threads)->Apply(on_tables)->Threads(thread_count);
BENCHMARK(exchange_loop_threads)->Apply(on_tables)->Threads(thread_count);
BENCHMARK(mutex_loop_threads)->Apply(on_tables)->Threads(thread_count);

// One add_error_table and remove_error_table pair, alone or while
// state.range(0) threads look codes up without pause.
void register_pair(benchmark::State &state) {
    const bench::numbered_tables looked_up(1);
    const bench::registered_tables registration(looked_up);
    const bench::numbered_tables added(2); // its second table is not looked up
    std::atomic<int> running{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int reader = 0; reader < state.range(0); ++reader) {
        readers.emplace_back([&] {
            const error_code code = looked_up.last_code();
            running.fetch_add(1);
            while (!stop.load(std::memory_order_relaxed)) {
                benchmark::DoNotOptimize(error_message(code));
            }
        });
    }
    while (running.load() < state.range(0)) {
        std::this_thread::yield();
    }
    for (auto _ : state) {
        add_error_table(&added[1]);
        remove_error_table(&added[1]);
    }
    stop = true;
    for (std::thread &reader : readers) {
        reader.join();
    }
}

BENCHMARK(register_pair)->Arg(0)->Arg(thread_count)->UseRealTime();

std::string with_threads(const std::string &name, int threads) {
    return name + "/threads:" + std::to_string(threads);
}

// Lookups from T threads scale with T; the lock keeps most of what the walk
// after one exchange does from T threads at one table, and at least half of
// what the bare walk does at 64; a registration waits little.
constexpr double scaling = 0.6;
constexpr double against_exchange_threads = 0.6;
constexpr double against_bare_threads = 0.5;
constexpr double pair_microseconds = 50;

const std::string t_threads = std::to_string(thread_count) + " threads";

const bench::goal_set scaling_goals{
    bench::goal{t_threads + " / 1 thread, last of 1 (lookups/s)",
                with_threads("lookup_threads/1", thread_count), with_threads("lookup_threads/1", 1),
                scaling *thread_count, bench::measure::throughput},
    bench::goal{t_threads + " / 1 thread, last of 64 (lookups/s)",
                with_threads("lookup_threads/64", thread_count),
                with_threads("lookup_threads/64", 1), scaling *thread_count,
                bench::measure::throughput},
    bench::goal{t_threads + ", error_message / exchange + loop, last of 1",
                with_threads("lookup_threads/1", thread_count),
                with_threads("exchange_loop_threads/1", thread_count), against_exchange_threads,
                bench::measure::throughput},
    bench::goal{t_threads + ", error_message / bare loop, last of 1",
                with_threads("lookup_threads/1", thread_count),
                with_threads("bare_loop_threads/1", thread_count), 0, bench::measure::throughput},
    bench::goal{t_threads + ", error_message / bare loop, last of 64",
                with_threads("lookup_threads/64", thread_count),
                with_threads("bare_loop_threads/64", thread_count), against_bare_threads,
                bench::measure::throughput},
    bench::goal{t_threads + ", loop + mutex / bare loop, last of 1",
                with_threads("mutex_loop_threads/1", thread_count),
                with_threads("bare_loop_threads/1", thread_count), 0, bench::measure::throughput},
};

const bench::goal_set registration_goals{
    bench::goal{"add + remove pair, alone (us)", "register_pair/0", "", 0,
                bench::measure::time_limit},
    bench::goal{"add + remove pair beside " + t_threads + " looking up (us)",
                "register_pair/" + std::to_string(thread_count), "", pair_microseconds,
                bench::measure::time_limit},
};

} // namespace
