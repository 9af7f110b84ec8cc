// SPDX-License-Identifier: MIT
// Reports made in a child process of their own, so that its stderr can be a
// pipe, a file, a socket or a terminal, and what arrived there compared with
// the bytes the default reporter must write.
#pragma once

#include "child_process.h"

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace report_test {

struct report_scenario {
    std::string name;
    void (*report)(); // runs in the child, with the demo table linked
    std::string expected;
    bool whole_lines; // each line goes out in one write(2)
};

const std::vector<report_scenario> &scenarios();
const report_scenario &scenario(const std::string &name);

// Runs the scenario with its stderr captured in a pipe; redirect, if given,
// runs in the child just before exec and may point stderr elsewhere.
snag_test::child_run run_scenario(const std::string &name,
                                  const std::function<void()> &redirect = {});

// Starts the scenario with fd as its stderr; returns the child's pid.
pid_t spawn_scenario(const std::string &name, int fd);

// Compares long texts and names the first byte where they differ.
void expect_same_bytes(const std::string &actual, const std::string &expected);

} // namespace report_test
