// SPDX-License-Identifier: MIT
// The parts of the list lock (src/process_lists/lock_primitives.h names
// them) as the library has them, but each atomic load tells a hook of the
// test what it read, and in which of the lock's needed steps, before the
// lock goes on: the hook may hold the thread there, so that a test can stop
// a reader at an exact point of the protocol, which no timing of threads
// meets every time.
#pragma once

#include "process_lists/plain_primitives.h"

#include <atomic>

#define SNAG_NEEDED_ORDER(step, order)                                                             \
    (::snag_internal::lock::named_order{::snag_internal::lock::order, #step})

namespace snag_internal::lock {

struct named_order {
    std::memory_order order;
    const char *step;
};

// Called after every load, with the step's name (none for an order that the
// lock does not mark as needed) and the value read; set before the lock's
// first use.
inline void (*after_load)(const char *step, long long value) = nullptr;

template <class T>
class atomic {
  public:
    constexpr atomic(T value) : value_(value) {}

    T load(std::memory_order order) const { return seen(value_.load(order), nullptr); }
    T load(named_order order) const { return seen(value_.load(order.order), order.step); }
    void store(T value, std::memory_order order) { value_.store(value, order); }
    void store(T value, named_order order) { value_.store(value, order.order); }
    T exchange(T value, std::memory_order order) { return value_.exchange(value, order); }
    T exchange(T value, named_order order) { return value_.exchange(value, order.order); }

  private:
    static T seen(T value, const char *step) {
        if (after_load != nullptr) {
            after_load(step, static_cast<long long>(value));
        }
        return value;
    }
    std::atomic<T> value_;
};

} // namespace snag_internal::lock
