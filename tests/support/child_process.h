// SPDX-License-Identifier: MIT
// Runs one test of this binary again in a process of its own: for behaviour
// that depends on what a process did first, or on its environment, terminal
// or identity.
//
// The test binary is started through the command that CMake hands it (the
// emulator of a cross build first, if any), never through /proc/self/exe.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace snag_test {

// The emulator's words (if any), then program.
std::vector<std::string> command_of(const std::string &emulator, const std::string &program);

struct child_options {
    // "NAME=value" sets a variable for the child, a bare "NAME" removes it.
    std::vector<std::string> environment;
    // Runs in the child between fork and exec: redirections, setsid, ids.
    std::function<void()> before_exec;
};

// Starts `command` with `arguments` appended; returns the child's pid.
// Throws std::system_error when fork fails.
pid_t spawn(const std::vector<std::string> &command, const std::vector<std::string> &arguments,
            const child_options &options);

// Waits for the child: its exit status, or 128 + the signal that ended it;
// -1 when it cannot be waited for. Throws std::invalid_argument for a pid
// of 0 or less, which is no one child's.
int wait_for(pid_t pid);

struct child_end {
    int status; // as wait_for gives it
    // The largest resident size, in KiB, of the child and of every process
    // that it waited for.
    long peak_kib;
};

// wait_for, with the child's peak memory.
child_end wait_measured(pid_t pid);

struct child_run {
    int status;
    std::string standard_error;
};

// Runs command with arguments; the child's stderr is captured, its stdout
// is the parent's.
child_run run_captured(const std::vector<std::string> &command,
                       const std::vector<std::string> &arguments, const child_options &options);

// The arguments that make a test binary run only `test` ("Suite.Name"),
// which may be DISABLED_ so that it runs only when asked for.
std::vector<std::string> only_test(const std::string &test);

#ifdef SNAG_TEST_SELF
#ifndef SNAG_TEST_EMULATOR
#define SNAG_TEST_EMULATOR ""
#endif

// The command that starts this test binary again.
inline std::vector<std::string> self_command() {
    return command_of(SNAG_TEST_EMULATOR, SNAG_TEST_SELF);
}

inline pid_t spawn_test(const std::string &test, const child_options &options) {
    return spawn(self_command(), only_test(test), options);
}

// Runs test in a child of its own whose stderr is captured.
inline child_run run_test(const std::string &test, const child_options &options = {}) {
    return run_captured(self_command(), only_test(test), options);
}
#endif

} // namespace snag_test
