// SPDX-License-Identifier: MIT
// An allocator that fails on demand. The test binary's malloc takes the
// place of the C library's for the whole process, the library included; while
// a FailingAllocations object lives, every malloc returns null.
//
// Under valgrind, run with --soname-synonyms=somalloc=nouserintercepts, or
// valgrind replaces this malloc with its own.
#pragma once

namespace snag_test {

class FailingAllocations {
  public:
    FailingAllocations();
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations &) = delete;
    FailingAllocations &operator=(const FailingAllocations &) = delete;
};

} // namespace snag_test
