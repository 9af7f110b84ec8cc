// Lookups of registered tables from one thread and from eight at once.
#include "fixtures.h"
#include "goals.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Registered {
    explicit Registered(int count) : tables(count), registration(tables) {}
    bench::NumberedTables tables;
    bench::RegisteredTables registration;
};

// Set up once per run, before the threads start and after they end.
std::unique_ptr<Registered> registered;

void register_tables(const benchmark::State &state) {
    registered = std::make_unique<Registered>(static_cast<int>(state.range(0)));
}
void remove_tables(const benchmark::State &) {
    registered.reset();
}

void lookup_threads(benchmark::State &state) {
    error_code code = registered->tables.last_code();
    for (auto _ : state) {
        benchmark::DoNotOptimize(code);
        benchmark::DoNotOptimize(error_message(code));
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(lookup_threads)
    ->Arg(1)
    ->Arg(64)
    ->Arg(512)
    ->Setup(register_tables)
    ->Teardown(remove_tables)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime();

const bench::Goals eight_threads{
    bench::ThroughputRatio{"8 threads / 1 thread, last of 1 (lookups/s)",
                           "lookup_threads/1/threads:8", "lookup_threads/1/threads:1"},
    bench::ThroughputRatio{"8 threads / 1 thread, last of 64 (lookups/s)",
                           "lookup_threads/64/threads:8", "lookup_threads/64/threads:1"},
    bench::ThroughputRatio{"8 threads / 1 thread, last of 512 (lookups/s)",
                           "lookup_threads/512/threads:8", "lookup_threads/512/threads:1"},
};

} // namespace
