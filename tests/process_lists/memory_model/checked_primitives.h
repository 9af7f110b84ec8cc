// SPDX-License-Identifier: MIT
// The parts of the list lock (src/process_lists/lock_primitives.h names
// them) on relacy, a checker of the C++ memory model: every atomic access
// and every use of the mutex is a point where relacy may switch threads,
// and a load may return any value that the memory model allows, not only
// the latest. The check's threads are relacy's, all on one thread of the
// process, so the lock's per-thread variables are kept per relacy thread
// here, and its thread pointers are numbers chosen below.
//
// Each order that the lock marks as needed carries the name of its step.
// The step named in steps.weakened gets an order one step weaker: a
// seq_cst load becomes acquire, a seq_cst store release, a seq_cst
// exchange acq_rel, an acquire load or release store relaxed.
//
// relacy's objects can only live within a run, while the lock's live for
// the process: each object here holds one in place, made by begin() before
// a run and ended by end() after it. Using one that was never begun stops
// the check, so that a variable added to the lock cannot go unchecked.
#pragma once

// The parts of relacy that the check uses, without relacy.hpp's macros for
// new, malloc, pthread_mutex_lock and the like (the condition variable,
// semaphore and event only because relacy's context needs their types), in
// relacy.hpp's order.
// clang-format off
#include <relacy/base.hpp>
#include <relacy/context.hpp>
#include <relacy/context_base_impl.hpp>
#include <relacy/backoff.hpp>
#include <relacy/atomic_fence.hpp>
#include <relacy/atomic.hpp>
#include <relacy/var.hpp>
#include <relacy/thread_local.hpp>
#include <relacy/test_suite.hpp>
#include <relacy/dyn_thread.hpp>
#include <relacy/stdlib/mutex.hpp>
#include <relacy/stdlib/condition_variable.hpp>
#include <relacy/stdlib/semaphore.hpp>
#include <relacy/stdlib/event.hpp>
// clang-format on

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>

namespace snag_lock_check {

// Ends the check at once, for a fault of the check itself.
[[noreturn]] inline void stop(const char *what) {
    std::fprintf(stderr, "memory-model check: %s\n", what);
    std::abort();
}

// The step whose order is weakened (empty for none), and the steps that
// the lock has asked for since the last clear, which the check compares
// with the steps that list_lock.cpp names. Nothing here allocates: relacy
// counts every allocation made within a run as its own.
struct needed_steps {
    static constexpr std::size_t capacity = 16;
    std::string_view weakened;
    std::array<std::string_view, capacity> met{};
    std::size_t met_count = 0;

    void meet(std::string_view step) {
        const auto end = met.begin() + static_cast<std::ptrdiff_t>(met_count);
        if (std::find(met.begin(), end, step) != end) {
            return;
        }
        if (met_count == capacity) {
            stop("more needed orders than it keeps");
        }
        met[met_count++] = step;
    }
};
inline needed_steps steps;

// The thread pointers of the check's threads, which choose their slots: a
// typical stack size apart unless a check sets them otherwise.
inline constexpr unsigned max_threads = 8;
inline std::array<std::uintptr_t, max_threads> thread_identities = [] {
    std::array<std::uintptr_t, max_threads> identities{};
    for (std::size_t thread = 0; thread < max_threads; ++thread) {
        identities[thread] = (thread + 1) * (std::uintptr_t{8} << 20);
    }
    return identities;
}();

struct order {
    rl::memory_order value;
    bool weakened = false;
};

inline order needed(std::string_view step, order wanted) {
    steps.meet(step);
    wanted.weakened = step == steps.weakened;
    return wanted;
}

// One step below an acquire or release order: relaxed. A relaxed order
// that the lock calls needed cannot be weakened, and stops the check.
inline rl::memory_order weaker_than_acquire(rl::memory_order mo) {
    if (mo == rl::mo_relaxed) {
        stop("a needed order is relaxed already");
    }
    return rl::mo_relaxed;
}

inline unsigned checked_thread(unsigned thread) {
    if (thread >= max_threads) {
        stop("more threads than the check keeps variables for");
    }
    return thread;
}

// Where the lock called a primitive, for relacy's report of the steps. (The
// compilers' builtins rather than std::source_location, which not every
// clang offers with the GNU library.)
struct call_site {
    const char *function;
    const char *file;
    unsigned line;
    static call_site here(const char *function = __builtin_FUNCTION(),
                          const char *file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
        return {function, file, line};
    }
};

inline rl::debug_info where(const call_site &at) {
    return rl::debug_info(at.function, at.file, at.line);
}

// Holds a relacy object of type T in place, between begin() and end().
template <class T>
class held {
  public:
    constexpr held() = default;
    // An object still begun belongs to a run that relacy abandoned when it
    // failed; it goes with that run, unended.
    template <class... Args>
    void begin(Args &&...args) {
        new (storage_) T(static_cast<Args &&>(args)...);
        begun_ = true;
    }
    void end() {
        if (begun_) {
            get().~T();
            begun_ = false;
        }
    }
    T &get() {
        if (!begun_) {
            stop("the lock used an object that the check did not set up");
        }
        return *std::launder(reinterpret_cast<T *>(storage_));
    }

  private:
    alignas(T) unsigned char storage_[sizeof(T)]{};
    bool begun_ = false;
};

template <class T>
class atomic {
  public:
    constexpr atomic(T initial) : initial_(initial) {}
    void begin() { held_.begin(initial_); }
    void end() { held_.end(); }

    T load(order o, call_site at = call_site::here()) {
        rl::memory_order mo = o.value;
        if (o.weakened) {
            mo = mo == rl::mo_seq_cst ? rl::mo_acquire : weaker_than_acquire(mo);
        }
        return held_.get()(where(at)).load(mo);
    }
    void store(T value, order o, call_site at = call_site::here()) {
        rl::memory_order mo = o.value;
        if (o.weakened) {
            mo = mo == rl::mo_seq_cst ? rl::mo_release : weaker_than_acquire(mo);
        }
        held_.get()(where(at)).store(value, mo);
    }
    T exchange(T value, order o, call_site at = call_site::here()) {
        rl::memory_order mo = o.value;
        if (o.weakened) {
            mo = mo == rl::mo_seq_cst ? rl::mo_acq_rel : weaker_than_acquire(mo);
        }
        return held_.get()(where(at)).exchange(value, mo);
    }

  private:
    T initial_;
    held<rl::atomic<T>> held_;
};

// A variable of each thread of the check.
template <class T>
class per_thread {
  public:
    constexpr per_thread(T initial) : initial_(initial) {}
    void begin() {
        for (T &value : values_) {
            value = initial_;
        }
    }
    per_thread(const per_thread &) = delete;
    per_thread &operator=(const per_thread &) = delete;
    per_thread &operator=(T value) {
        static_cast<T &>(*this) = value;
        return *this;
    }
    operator T &() { return values_[checked_thread(rl::thread_index())]; }
    T value_of(unsigned thread) const { return values_[checked_thread(thread)]; }

  private:
    T initial_;
    T values_[max_threads]{};
};

class mutex {
  public:
    void begin() { held_.begin(); }
    void end() { held_.end(); }
    void lock(const call_site &at) { held_.get().lock(where(at)); }
    void unlock(const call_site &at) { held_.get().unlock(where(at)); }

  private:
    held<rl::mutex> held_;
};

// pthread_once as the lock relies on it: the call happens once, and every
// caller returns after it.
struct once_flag {
    mutex guard;
    bool done = false;
    void begin() {
        guard.begin();
        done = false;
    }
    void end() { guard.end(); }
};

} // namespace snag_lock_check

#define SNAG_NEEDED_ORDER(step, order_name)                                                        \
    (::snag_lock_check::needed(#step, ::snag_internal::lock::order_name))
#define SNAG_LOCK_PER_THREAD(type) ::snag_lock_check::per_thread<type>

namespace snag_internal::lock {

template <class T>
using atomic = snag_lock_check::atomic<T>;
inline constexpr snag_lock_check::order relaxed{rl::mo_relaxed};
inline constexpr snag_lock_check::order acquire{rl::mo_acquire};
inline constexpr snag_lock_check::order release{rl::mo_release};
inline constexpr snag_lock_check::order seq_cst{rl::mo_seq_cst};

using mutex = snag_lock_check::mutex;
inline constexpr mutex unlocked_mutex{};
inline void lock_mutex(mutex &m,
                       snag_lock_check::call_site at = snag_lock_check::call_site::here()) {
    m.lock(at);
}
inline void unlock_mutex(mutex &m,
                         snag_lock_check::call_site at = snag_lock_check::call_site::here()) {
    m.unlock(at);
}

using once_flag = snag_lock_check::once_flag;
inline constexpr once_flag once_not_done{};
inline void call_once(once_flag &flag, void (*call)()) {
    flag.guard.lock(snag_lock_check::call_site::here());
    if (!flag.done) {
        call();
        flag.done = true;
    }
    flag.guard.unlock(snag_lock_check::call_site::here());
}

// The check forks nothing: the handlers are taken and never run.
inline bool at_fork(void (*)(), void (*)(), void (*)()) {
    return true;
}

inline void pause() {
    rl::yield(1, RL_INFO);
}

inline std::uintptr_t thread_identity() {
    return snag_lock_check::thread_identities[snag_lock_check::checked_thread(rl::thread_index())];
}

} // namespace snag_internal::lock
