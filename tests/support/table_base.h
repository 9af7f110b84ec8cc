// SPDX-License-Identifier: MIT
// Table bases for tests, from the names they stand for, by the library's own
// rule: base_of("demo") is 0x79F9E900. Its users link snag_codes.
#pragma once

#include "codes.h"

#include <string_view>

namespace snag_test {

constexpr error_code base_of(std::string_view name) {
    return snag_internal::base_of_name(name);
}

} // namespace snag_test
