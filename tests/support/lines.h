// SPDX-License-Identifier: MIT
// Cutting captured output into lines, to compare it line by line.
#pragma once

#include <string>
#include <vector>

namespace snag_test {

// The lines of text, without their newlines; a last line without one counts
// as a line too.
std::vector<std::string> lines_of(const std::string &text);

// text cut after every newline, each piece with its newline, so that a line
// that lost its end shows; a last piece without one is kept as it is.
std::vector<std::string> whole_lines_of(const std::string &text);

} // namespace snag_test
