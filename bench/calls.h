// SPDX-License-Identifier: MIT
// How the timed loops call what they measure.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace bench {

// Returns function as a pointer that the compiler cannot see through. The
// loops call the library's functions and the baselines (both in shared
// objects) this way, so that both pay the same one indirect call and the
// program's PLT counts for neither.
template <typename Function>
Function *opaque(Function *function) {
    benchmark::DoNotOptimize(function);
    return function;
}

// Makes the argument of each call depend on the result of the call before,
// without changing it. A loop then times one call after another, the time a
// caller waits for its text, and not how many independent calls the
// processor overlaps, which swings by half with where the code happens to
// lie in memory.
class call_chain {
  public:
    call_chain() { benchmark::DoNotOptimize(zero_); }
    template <typename Integer, typename Result>
    Integer after(Integer argument, const Result *result) const {
        return argument + static_cast<Integer>(reinterpret_cast<std::uintptr_t>(result) & zero_);
    }

  private:
    std::uintptr_t zero_ = 0;
};

} // namespace bench
