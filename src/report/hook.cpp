// The reporter slot snag_hook and the operations that report through it.
#include "report/default_reporter.h"

#include <cstdarg>

constinit reporter_proc snag_hook = snag_internal::default_reporter;

namespace {

// A program may store null into snag_hook itself; no report goes through null.
reporter_proc installed_reporter() {
    if (snag_hook == nullptr) {
        snag_hook = snag_internal::default_reporter;
    }
    return snag_hook;
}

reporter_proc exchange_hook(reporter_proc proc) {
    const reporter_proc previous = snag_hook;
    snag_hook = proc;
    return previous;
}

} // namespace

void snag(const char *origin, error_code code, const char *format, ...) {
    // snag_va repairs the hook as well, but it may be a program's own.
    installed_reporter();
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
    return exchange_hook(proc != nullptr ? proc : snag_internal::default_reporter);
}

reporter_proc reset_snag_hook() {
    return exchange_hook(snag_internal::default_reporter);
}
