// SPDX-License-Identifier: MIT
// A failed expectation in a fuzz target: say which and abort, so that
// libFuzzer keeps the input as a crash and the replay driver fails.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace snag_fuzz {

[[noreturn]] inline void fail(const char *expectation, const char *file, int line) {
    std::fprintf(stderr, "%s:%d: expected %s\n", file, line, expectation);
    std::abort();
}

} // namespace snag_fuzz

#define FUZZ_CHECK(condition)                                                                      \
    ((condition) ? static_cast<void>(0) : snag_fuzz::fail(#condition, __FILE__, __LINE__))
