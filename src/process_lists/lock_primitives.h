// SPDX-License-Identifier: MIT
// What the list lock is made of: atomics and their memory orders, a mutex,
// a call made once, fork handlers, a pause, the thread's own variables and
// its identity. list_lock.cpp names them only through this header, so that
// the check of its memory orders (tests/process_lists/memory_model/) can
// build that very file on a checker of the C++ memory model: it defines
// SNAG_LOCK_PRIMITIVES to a header of its own, which gives the same names.
// Here each is the plain thing under another name; the library's code is
// the same as if it used them directly.
#pragma once

#ifdef SNAG_LOCK_PRIMITIVES
#include SNAG_LOCK_PRIMITIVES
#else

#include "thread_local.h"

#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <sched.h>

// A memory order that the lock's argument of correctness needs, named after
// its step. The check weakens each of them in turn and must see the lock
// fail; orders that are weaker on purpose are written plainly.
#define SNAG_NEEDED_ORDER(step, order) (::snag_internal::lock::order)

// A variable of each thread, as SNAG_THREAD_LOCAL declares one.
#define SNAG_LOCK_PER_THREAD(type) SNAG_THREAD_LOCAL type

namespace snag_internal::lock {

template <class T>
using atomic = std::atomic<T>;
inline constexpr std::memory_order relaxed = std::memory_order_relaxed;
inline constexpr std::memory_order acquire = std::memory_order_acquire;
inline constexpr std::memory_order release = std::memory_order_release;
inline constexpr std::memory_order seq_cst = std::memory_order_seq_cst;

using mutex = pthread_mutex_t;
inline constexpr mutex unlocked_mutex = PTHREAD_MUTEX_INITIALIZER;
inline void lock_mutex(mutex &mtx) {
    (void)pthread_mutex_lock(&mtx);
}
inline void unlock_mutex(mutex &mtx) {
    (void)pthread_mutex_unlock(&mtx);
}

using once_flag = pthread_once_t;
inline constexpr once_flag once_not_done = PTHREAD_ONCE_INIT;
inline void call_once(once_flag &flag, void (*call)()) {
    (void)pthread_once(&flag, call);
}

// True when the C library took the handlers.
inline bool at_fork(void (*prepare)(), void (*parent)(), void (*child)()) {
    return pthread_atfork(prepare, parent, child) == 0;
}

// Lets other threads run while this one waits.
inline void pause() {
    sched_yield();
}

// The thread pointer: distinct among the threads that live at one time.
inline std::uintptr_t thread_identity() {
    return reinterpret_cast<std::uintptr_t>(__builtin_thread_pointer());
}

} // namespace snag_internal::lock

#endif
