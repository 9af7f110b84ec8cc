// SPDX-License-Identifier: MIT
// How deep the calling thread holds the list lock, found out by giving the
// hold up: the one place where tests check that a release succeeds for each
// level taken and is refused with EPERM once nothing is held.
#pragma once

#include <snag.h>

#include <cerrno>

namespace snag_test {

// Gives up every level of the calling thread's hold, then checks that one
// more release is refused as it must be for a thread that holds nothing: the
// number of levels given up, or -1 when that refusal is missing or wrong.
inline int release_every_level() {
    // More levels than any test takes: a release that never fails stops here.
    constexpr int most_levels = 1000;
    for (int levels = 0; levels < most_levels; ++levels) {
        errno = 0;
        const int result = et_list_unlock();
        if (result != 0) {
            return result == -1 && errno == EPERM ? levels : -1;
        }
    }
    return -1;
}

} // namespace snag_test
