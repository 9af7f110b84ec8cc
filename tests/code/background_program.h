// SPDX-License-Identifier: MIT
// A fixture program running in the background for snag-code --pid to read,
// started as another user when the test asks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace snag_code_test {

// Programs started through env run as they are under a memory checker that
// follows children, which passes over the system's programs and what they
// start: the test's fixture programs, and a snag-code that runs as another
// user, which could not write the checker's log.
inline const std::string env = "/usr/bin/env";

// A program of the test's, running until the object goes: it says "ready"
// once it has loaded its libraries or mapped its files, then waits for its input to end. It
// runs with environment added to the test's (where it finds libsnag.so.0);
// before_exec, when given, runs in the child before it starts (to change
// who it runs as, say).
class background_program {
  public:
    background_program(
        const std::string &program, const std::vector<std::string> &arguments,
        const std::vector<std::string> &environment = {"LD_LIBRARY_PATH=" SNAG_CODE_LIBRARY_DIR},
        const std::function<void()> &before_exec = {});
    ~background_program();
    background_program(const background_program &) = delete;
    background_program &operator=(const background_program &) = delete;

    bool ready() const { return ready_; }
    std::string pid() const { return std::to_string(pid_); }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    bool ready_ = false;
};

} // namespace snag_code_test
