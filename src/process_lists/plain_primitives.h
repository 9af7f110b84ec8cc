// SPDX-License-Identifier: MIT
// The parts of the list lock as the C library and the compiler give them,
// its atomics aside: the memory orders, the thread's own variables, a
// mutex, a call made once, fork handlers, a pause and the thread's
// identity. lock_primitives.h adds the plain atomics; a test that must stop
// a thread at an exact step of the lock adds atomics of its own.
#pragma once

#include "thread_local.h"

#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <sched.h>

// A variable of each thread, as SNAG_THREAD_LOCAL declares one.
#define SNAG_LOCK_PER_THREAD(type) SNAG_THREAD_LOCAL type

namespace snag_internal::lock {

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
