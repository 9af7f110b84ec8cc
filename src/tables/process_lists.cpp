// The two process-wide lists and the bracket around their use.
//
// The bracket is a process-wide lock that the thread holding it may take
// again, so that code holding it can still call error_message or register a
// table. A plain mutex plus an owner and a depth is cheaper than a recursive
// pthread mutex and needs no initialisation at run time.
#include "api.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <pthread.h>

constinit et_list *_et_list = nullptr;
constinit et_list *_et_dynamic_list = nullptr;

namespace {

constinit pthread_mutex_t list_mutex = PTHREAD_MUTEX_INITIALIZER;
// Only the owner stores its own id here, so a thread that reads its own id
// knows it holds the lock; any other value means it does not.
constinit std::atomic<pthread_t> list_owner{0};
constinit unsigned list_depth = 0; // touched only by the owner

bool held_by_caller() {
    return pthread_equal(list_owner.load(std::memory_order_relaxed), pthread_self());
}

int fail_with(int error) {
    errno = error;
    return -1;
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
    if (const int error = pthread_mutex_lock(&list_mutex); error != 0) {
        return fail_with(error);
    }
    list_owner.store(pthread_self(), std::memory_order_relaxed);
    list_depth = 1;
    return 0;
}

int et_list_unlock() {
    if (!held_by_caller()) {
        return fail_with(EPERM);
    }
    if (--list_depth == 0) {
        list_owner.store(0, std::memory_order_relaxed);
        pthread_mutex_unlock(&list_mutex);
    }
    return 0;
}
