// SPDX-License-Identifier: MIT
// The reporter slot snag_hook and the operations that report through it.
#include "report/default_reporter.h"

#include <atomic>
#include <cstdarg>

// A plain variable to programs, which may read and write it themselves; the
// library's own reads and writes of it are atomic.
constinit reporter_proc snag_hook = snag_internal::default_reporter;

namespace {

using snag_internal::default_reporter;

// Release and acquire: a reporter's own data, set up before it was
// installed, is seen by every thread that calls it.
std::atomic_ref<reporter_proc> hook_slot() {
    return std::atomic_ref<reporter_proc>(snag_hook);
}

// A program may store null into snag_hook itself; the default reporter is
// then in effect.
reporter_proc in_effect(reporter_proc held) {
    return held != nullptr ? held : default_reporter;
}

reporter_proc exchange_hook(reporter_proc proc) {
    return in_effect(hook_slot().exchange(proc, std::memory_order_acq_rel));
}

// No report goes through null: a null slot gets the default reporter back,
// unless another thread installed a reporter meanwhile, which is then used.
reporter_proc installed_reporter() {
    reporter_proc held = hook_slot().load(std::memory_order_acquire);
    if (held == nullptr &&
        hook_slot().compare_exchange_strong(held, default_reporter, std::memory_order_acq_rel,
                                            std::memory_order_acquire)) {
        held = default_reporter;
    }
    return held;
}

} // namespace

void snag(const char *origin, error_code code, const char *format, ...) {
    va_list args;
    va_start(args, format);
    snag_va(origin, code, format, args);
    va_end(args);
}

void snag_va(const char *origin, error_code code, const char *format, va_list args) {
    const reporter_proc reporter = installed_reporter();
    // The reporter consumes its own copy; the caller's args stay usable.
    va_list copy;
    va_copy(copy, args);
    reporter(origin, code, format, copy);
    va_end(copy);
}

reporter_proc set_snag_hook(reporter_proc proc) {
    return exchange_hook(in_effect(proc));
}

reporter_proc reset_snag_hook() {
    return exchange_hook(default_reporter);
}
