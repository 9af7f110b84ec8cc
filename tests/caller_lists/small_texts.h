// SPDX-License-Identifier: MIT
// The texts of the small tables that the tests of caller lists add to
// their lists, named once.
#pragma once

namespace snag_test {

inline const char *const a_texts[] = {"a0", "a1", "a2"};
inline const char *const b_texts[] = {"b0", "b1", "b2", "b3", "b4"};

} // namespace snag_test
