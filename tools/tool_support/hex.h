// SPDX-License-Identifier: MIT
// A base or an identity as people read it: 0x and upper-case hexadecimal.
#pragma once

#include <snag.h>

#include <cstdio>
#include <string>

namespace snag_tools {

inline std::string hex(error_code value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

} // namespace snag_tools
