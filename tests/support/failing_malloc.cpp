// SPDX-License-Identifier: MIT
// The replacement malloc behind failing_allocations, which fails while one
// lives and otherwise hands the call on to the C library or a sanitizer.
#include "failing_malloc.h"

#include <cerrno>
#include <cstddef>

extern "C" void *__libc_malloc(std::size_t size);
// A sanitizer runtime that keeps its own heap provides this; allocate there.
extern "C" void *__interceptor_malloc(std::size_t size) __attribute__((weak));

namespace {
// Read and written with atomic builtins, not std::atomic: the dynamic loader
// and a sanitizer runtime call malloc before the sanitizer's shadow memory
// exists, so malloc must run no instrumented code, not even an outlined
// std::atomic member of an unoptimised build.
constinit bool failing = false;
} // namespace

// No sanitizer may instrument malloc: even the thread sanitizer's function
// entry hook crashes before its runtime is set up. For clang, no_sanitize
// still leaves that hook in; disable_sanitizer_instrumentation takes it out.
#if defined(__clang__)
#define SNAG_UNINSTRUMENTED                                                                        \
    __attribute__((no_sanitize("address", "undefined", "thread"),                                  \
                   disable_sanitizer_instrumentation))
#else
#define SNAG_UNINSTRUMENTED __attribute__((no_sanitize("address", "undefined", "thread")))
#endif

extern "C" SNAG_UNINSTRUMENTED void *malloc(std::size_t size) {
    if (__atomic_load_n(&failing, __ATOMIC_RELAXED)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __interceptor_malloc != nullptr ? __interceptor_malloc(size) : __libc_malloc(size);
}

namespace snag_test {

failing_allocations::failing_allocations() {
    __atomic_store_n(&failing, true, __ATOMIC_SEQ_CST);
}
failing_allocations::~failing_allocations() {
    __atomic_store_n(&failing, false, __ATOMIC_SEQ_CST);
}

} // namespace snag_test
