// SPDX-License-Identifier: MIT
#include "background_program.h"

#ifdef SNAG_CODE_READS_BINARIES

#include "child_process.h"

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace snag_code_test {

// Starts a fixture program through env with its standard input and output on two pipes, and blocks
// until it says "ready" or its output ends. The constructor keeps the pid and the write end of the
// input pipe; the destructor closes that end, which ends a program that waits for its input to
// end, and reaps it.
background_program::background_program(const std::string &program,
                                       const std::vector<std::string> &arguments,
                                       const std::vector<std::string> &environment,
                                       const std::function<void()> &before_exec) {
    int to_child[2], from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    snag_test::child_options options;
    options.environment = environment;
    options.before_exec = [&] {
        if (dup2(to_child[0], STDIN_FILENO) < 0 || dup2(from_child[1], STDOUT_FILENO) < 0) {
            _exit(126);
        }
        if (before_exec) {
            before_exec();
        }
    };
    pid_ = snag_test::spawn({env, program}, arguments, options);
    close(to_child[0]);
    // While this copy of the write end stayed open, the read below could not see end of file from
    // a program that died before saying "ready".
    close(from_child[1]);
    input_ = to_child[1];
    char ready[6] = {};
    std::size_t got = 0;
    while (got < sizeof ready) {
        const ssize_t n = read(from_child[0], ready + got, sizeof ready - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    close(from_child[0]);
    ready_ = std::string(ready, got) == "ready\n";
}

background_program::~background_program() {
    // The close must come before the wait: the program runs until its input ends, so the other
    // order would deadlock.
    close(input_);
    snag_test::wait_for(pid_);
}

} // namespace snag_code_test

#endif
