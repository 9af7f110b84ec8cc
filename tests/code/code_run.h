// SPDX-License-Identifier: MIT
// Runs snag-code as its users do, for the tests of each of its sources.
#pragma once

#include <string>
#include <vector>

namespace snag_test {

struct code_run {
    int status;
    std::string out;
    std::string err;
};

// Runs snag-code with arguments; SNAG_ERRORS_PATH only as environment sets it.
code_run run_code(const std::vector<std::string> &arguments,
                  std::vector<std::string> environment = {});

} // namespace snag_test
