#include "failing_malloc.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" void *__libc_malloc(std::size_t size);
// A sanitizer runtime that keeps its own heap provides this; allocate there.
extern "C" void *__interceptor_malloc(std::size_t size) __attribute__((weak));

namespace {
std::atomic<bool> failing{false};
}

extern "C" void *malloc(std::size_t size) {
    if (failing.load(std::memory_order_relaxed)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __interceptor_malloc != nullptr ? __interceptor_malloc(size) : __libc_malloc(size);
}

namespace snag_test {

FailingAllocations::FailingAllocations() {
    failing.store(true);
}
FailingAllocations::~FailingAllocations() {
    failing.store(false);
}

} // namespace snag_test
