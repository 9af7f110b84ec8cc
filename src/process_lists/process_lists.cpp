// SPDX-License-Identifier: MIT
// The two process-wide lists and the bracket around their use; the lock
// itself is in list_lock.cpp.
#include "process_lists/list_lock.h"

#include <snag.h>

#include <cerrno>

constinit et_list *_et_list = nullptr;
constinit et_list *_et_dynamic_list = nullptr;

int et_list_lock() {
    snag_internal::hold_lists();
    return 0;
}

int et_list_unlock() {
    if (!snag_internal::release_lists()) {
        errno = EPERM;
        return -1;
    }
    return 0;
}
