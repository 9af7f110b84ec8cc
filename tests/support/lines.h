// SPDX-License-Identifier: MIT
// Cutting captured output into lines, to compare it line by line.
#pragma once

#include <string>
#include <vector>

namespace snag_test {

// text cut after every newline, each line with its newline; a last line
// without one is kept as it is.
std::vector<std::string> lines_of(const std::string &text);

} // namespace snag_test
