// SPDX-License-Identifier: MIT
// What the list lock is made of: atomics and their memory orders, a mutex,
// a call made once, fork handlers, a pause, the thread's own variables and
// its identity. list_lock.cpp names them only through this header, so that
// the check of its memory orders (tests/process_lists/memory_model/) can
// build that very file on a checker of the C++ memory model: it defines
// SNAG_LOCK_PRIMITIVES to a header of its own, which gives the same names,
// and so does a test of fork() that stops a reader at an exact step
// (tests/process_lists/stepped_primitives.h). Here each is the plain thing
// under another name (plain_primitives.h has all but the atomics); the
// library's code is the same as if it used them directly.
#pragma once

#ifdef SNAG_LOCK_PRIMITIVES
#include SNAG_LOCK_PRIMITIVES
#else

#include "process_lists/plain_primitives.h"

#include <atomic>

// A memory order that the lock's argument of correctness needs, named after
// its step. The check weakens each of them in turn and must see the lock
// fail; orders that are weaker on purpose are written plainly.
#define SNAG_NEEDED_ORDER(step, order) (::snag_internal::lock::order)

namespace snag_internal::lock {

template <class T>
using atomic = std::atomic<T>;

} // namespace snag_internal::lock

#endif
