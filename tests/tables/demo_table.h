// SPDX-License-Identifier: MIT
// The table "demo" that the tests of registration, lookup, the trace and
// unloading register, named once.
#pragma once

#include "codes.h"

#include <snag.h>

namespace snag_test {

inline constexpr error_code demo = snag_internal::base_of_name("demo");
inline const char *const demo_texts[] = {"zero", "one", "two"};

} // namespace snag_test
