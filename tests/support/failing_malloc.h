// SPDX-License-Identifier: MIT
// An allocator that fails on demand. The test binary's malloc takes the
// place of the C library's for the whole process, the library included; while
// a failing_allocations object lives, every malloc returns null.
//
// Under valgrind, run with --soname-synonyms=somalloc=nouserintercepts, or
// valgrind replaces this malloc with its own.
#pragma once

namespace snag_test {

class failing_allocations {
  public:
    failing_allocations();
    ~failing_allocations();
    failing_allocations(const failing_allocations &) = delete;
    failing_allocations &operator=(const failing_allocations &) = delete;
};

} // namespace snag_test
