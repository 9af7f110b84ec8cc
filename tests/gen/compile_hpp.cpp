// SPDX-License-Identifier: MIT
// The generated C++ header, used as its users do.
#include "disk_errors.hpp"

std::error_code golden_full_code();
std::error_code golden_full_code() {
    std::error_code code = disk_errc::full;
    return code;
}
