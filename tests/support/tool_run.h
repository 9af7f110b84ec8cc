// SPDX-License-Identifier: MIT
// A shipped tool run as a child, as its users run it, with what it wrote on
// standard output and standard error.
#pragma once

#include "child_process.h"

#include <string>
#include <vector>

namespace snag_test {

struct tool_run {
    int status; // as wait_for gives it
    std::string out;
    std::string err;
};

// Runs command with arguments. Standard output goes to a file in the
// temporary directory (so that a tool that writes much never waits for the
// test) and is read back whole, or goes to stdout_path when given (out is
// then empty); standard error is captured. Nothing that the tool reads may
// make it wait: an alarm ends it after a minute, long enough for a slow
// emulator.
tool_run run_tool(const std::vector<std::string> &command,
                  const std::vector<std::string> &arguments, const child_options &options = {},
                  const std::string &stdout_path = {});

// err without the complaints of the coverage runtime, in a build with
// coverage counters: a tool run under a limit on files or processes, or as
// another user, cannot write its counters, and says so after its own words.
std::string without_coverage_complaints(const std::string &err);

#ifdef SNAG_TEST_EMULATOR
// The command that starts program, through the cross build's emulator if any.
inline std::vector<std::string> tool_command(const std::string &program) {
    return command_of(SNAG_TEST_EMULATOR, program);
}
#endif

} // namespace snag_test
