// The two process-wide lists and the bracket around their use.
//
// The bracket is a process-wide lock that the thread holding it may take
// again, so that code holding it can still call error_message or register a
// table. It is a futex word with an owner and a depth, and needs no
// initialisation at run time. Uncontended, taking and releasing it is one
// atomic instruction each and no call; a pthread mutex with the same owner
// and depth makes five calls for the pair (lock, unlock and pthread_self()
// three times), which made it most of the cost of a lookup.
#include "api.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

constinit et_list *_et_list = nullptr;
constinit et_list *_et_dynamic_list = nullptr;

namespace {

// 0: free; 1: held; 2: held, and a thread may be waiting in the kernel.
enum : int { free_word = 0, held = 1, held_waited_for = 2 };
constinit std::atomic<int> lock_word{free_word};

// The thread pointer names the calling thread as pthread_self() does (no two
// live threads share it), without a call. Only the owner stores its own name
// here, so a thread that reads its own name knows it holds the lock; any
// other value means it does not.
constinit std::atomic<void *> list_owner{nullptr};
constinit unsigned list_depth = 0; // touched only by the owner

void *this_thread() {
    return __builtin_thread_pointer();
}

bool held_by_caller() {
    return list_owner.load(std::memory_order_relaxed) == this_thread();
}

int fail_with(int error) {
    errno = error;
    return -1;
}

// The waiting and the waking are kept out of line, so that the uncontended
// lock and unlock save no registers.

// Waits until the word is free and takes it, marked as waited for, since
// other threads may be asleep behind this one.
[[gnu::noinline, gnu::cold]] void wait_for_lock_word() {
    const int saved_errno = errno; // the futex calls may set it; the bracket does not
    while (lock_word.exchange(held_waited_for, std::memory_order_acquire) != free_word) {
        syscall(SYS_futex, &lock_word, FUTEX_WAIT_PRIVATE, held_waited_for, nullptr, nullptr, 0);
    }
    errno = saved_errno;
}

[[gnu::noinline, gnu::cold]] void wake_a_waiter() {
    const int saved_errno = errno;
    syscall(SYS_futex, &lock_word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    errno = saved_errno;
}

void release_lock_word() {
    if (lock_word.exchange(free_word, std::memory_order_release) == held_waited_for) {
        wake_a_waiter();
    }
}

} // namespace

int et_list_lock() {
    if (held_by_caller()) {
        if (list_depth == UINT_MAX) {
            return fail_with(EAGAIN);
        }
        ++list_depth;
        return 0;
    }
    if (int expected = free_word;
        !lock_word.compare_exchange_strong(expected, held, std::memory_order_acquire)) {
        wait_for_lock_word();
    }
    list_owner.store(this_thread(), std::memory_order_relaxed);
    list_depth = 1;
    return 0;
}

int et_list_unlock() {
    if (!held_by_caller()) {
        return fail_with(EPERM);
    }
    if (--list_depth == 0) {
        list_owner.store(nullptr, std::memory_order_relaxed);
        release_lock_word();
    }
    return 0;
}
