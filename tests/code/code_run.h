// SPDX-License-Identifier: MIT
// snag-code run as a child, as its users run it, and its lines.
#pragma once

#include "lines.h"
#include "tool_run.h"

#include <snag.h>

#include <string>
#include <vector>

namespace snag_code_test {

using code_run = snag_test::tool_run;
using snag_test::lines_of;

// Runs snag-code with arguments; SNAG_ERRORS_PATH only as environment sets
// it. Its standard output is captured, or goes to stdout_path when given.
code_run run_code(const std::vector<std::string> &arguments,
                  std::vector<std::string> environment = {}, const std::string &stdout_path = {});

// The same with options for the child: its limits, its user.
code_run run_code_with(const snag_test::child_options &options,
                       const std::vector<std::string> &arguments);

// The fields of a line, split at its tabs.
std::vector<std::string> fields_of(const std::string &line);

// snag-code's standard output for codes, from these description files
// (each read with -f) alone.
std::string output_from_files(const std::vector<std::string> &files,
                              const std::vector<std::string> &codes);

// The codes of a table's first count entries, in decimal.
std::vector<std::string> codes_of(error_code base, int count);

// The words of a, then those of b.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string> &b);

// One line of an explanation, without its line end.
std::string line(error_code code, const std::string &table, int offset, const std::string &name,
                 const std::string &text);

} // namespace snag_code_test
