// SPDX-License-Identifier: MIT
// What the tools' --help must be: a usage, one line per option with its
// value, and where the manual is, in lines that fit a terminal.
#pragma once

#include <string>
#include <vector>

namespace snag_test {

// What is wrong with help, the --help of program, or "" when nothing is: it
// begins with "Usage: PROGRAM ", has a line for each of options (such as
// "-f, --file=FILE" or "--json") that begins with it after two or six
// spaces and goes on with what the option does, lists no option besides
// those, fits in 79 columns, and ends with "Full documentation: man
// PROGRAM".
std::string help_problems(const std::string &help, const std::string &program,
                          const std::vector<std::string> &options);

} // namespace snag_test
