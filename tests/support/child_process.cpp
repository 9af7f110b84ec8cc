// SPDX-License-Identifier: MIT
// Starting, waiting for and capturing child processes; see child_process.h.
#include "child_process.h"
#include "read_all.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

// Turns a command into argument and environment arrays, forks, runs the caller's hook in the child
// and execs. spawn builds both arrays before it forks, so the child has nothing left to assemble.
// run_captured wraps the caller's hook in one that sends stderr into a pipe, reads that pipe to
// its end and only then reaps the child through wait_for.
extern char **environ;

namespace snag_test {

std::vector<std::string> command_of(const std::string &emulator, const std::string &program) {
    std::vector<std::string> command;
    std::istringstream words(emulator);
    for (std::string word; words >> word;) {
        command.push_back(word);
    }
    command.push_back(program);
    return command;
}

namespace {

std::vector<std::string> merged_environment(const std::vector<std::string> &changes) {
    std::vector<std::string> result;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        result.emplace_back(*entry);
    }
    // Dropping the inherited entry first keeps a changed name from appearing twice, and the last
    // change to a name wins. Comparing with the "=" included means that "TMP" leaves "TMPDIR=/x"
    // alone.
    for (const std::string &change : changes) {
        const std::string name = change.substr(0, change.find('='));
        std::erase_if(result, [&](const std::string &entry) {
            return entry.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (change.find('=') != std::string::npos) {
            result.push_back(change);
        }
    }
    return result;
}

// The pointers borrow the strings' own buffers, so texts must outlive them unchanged. The closing
// null is how execve finds the end.
std::vector<char *> pointers_to(std::vector<std::string> &texts) {
    std::vector<char *> pointers;
    for (std::string &text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

pid_t spawn(const std::vector<std::string> &command, const std::vector<std::string> &arguments,
            const child_options &options) {
    std::vector<std::string> argv = command;
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = merged_environment(options.environment);
    std::vector<char *> argv_pointers = pointers_to(argv);
    std::vector<char *> envp_pointers = pointers_to(envp);

    const pid_t pid = fork();
    if (pid < 0) {
        throw std::system_error(errno, std::generic_category(), "fork for " + argv[0]);
    }
    if (pid == 0) {
        if (options.before_exec) {
            options.before_exec();
        }
        execve(argv_pointers[0], argv_pointers.data(), envp_pointers.data());
        // _exit, not exit: the parent's atexit handlers and unflushed stdio buffers were copied by
        // fork and must not run or be written here too.
        _exit(127);
    }
    return pid;
}

std::vector<std::string> only_test(const std::string &test) {
    return {"--gtest_filter=" + test, "--gtest_also_run_disabled_tests"};
}

child_end wait_measured(pid_t pid) {
    // waitpid and wait4 take 0 and below for "any child" of a group or of
    // the test program, whose status would be another test's.
    if (pid <= 0) {
        throw std::invalid_argument("wait_for(" + std::to_string(pid) + "): no child's id");
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            return {-1, 0};
        }
    }
    // A child ended by SIGKILL (9) gives 128 + 9 = 137.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), usage.ru_maxrss};
}

int wait_for(pid_t pid) {
    return wait_measured(pid).status;
}

child_run run_captured(const std::vector<std::string> &command,
                       const std::vector<std::string> &arguments, const child_options &options) {
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        return {-1, std::strerror(errno)};
    }
    child_options with_capture = options;
    with_capture.before_exec = [&] {
        // The copy that dup2 makes is not close-on-exec, so it outlives the exec while both pipe
        // descriptors close.
        dup2(pipe_fds[1], STDERR_FILENO);
        if (options.before_exec) {
            options.before_exec();
        }
    };
    const pid_t pid = spawn(command, arguments, with_capture);
    // While the parent holds a write end, read_all cannot see the end of the pipe.
    close(pipe_fds[1]);
    // Read before waiting: a child that fills the pipe blocks until someone reads, and would never
    // exit.
    std::string captured = read_all(pipe_fds[0]);
    close(pipe_fds[0]);
    return {wait_for(pid), captured};
}

} // namespace snag_test
