// SPDX-License-Identifier: MIT
#include "processes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace snag_bench {

// Starts and measures child processes for benchmarks. One helper forks a child that holds file
// mappings until its caller closes a pipe; another runs a program to completion and collects its
// status, time and peak memory. Failures seen in the parent end the whole process through fail, so
// callers get no error value.
void fail(const std::string &what) {
    std::fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, what.c_str(),
                 std::strerror(errno));
    std::exit(2);
}

pid_t start_mapper(const std::vector<std::string> &paths, bool whole, int &input) {
    int ready[2], wait[2];
    // Close-on-exec keeps programs started later by run_program from holding wait[1] open, which
    // would delay the mapper's end of file.
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(wait, O_CLOEXEC) != 0) {
        fail("pipe");
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        // The child must drop its own copy of the write end, or its final read would never see end
        // of file.
        close(wait[1]);
        for (const std::string &path : paths) {
            const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            struct stat status {};
            if (fd < 0 || fstat(fd, &status) != 0) {
                _exit(1);
            }
            // A length of 1 still maps a whole page, as mappings are page-granular.
            const auto size = whole ? static_cast<std::size_t>(status.st_size) : std::size_t{1};
            if (mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) == MAP_FAILED) {
                _exit(1);
            }
            // The mapping outlives its descriptor.
            close(fd);
        }
        (void)!write(ready[1], "r", 1);
        char end;
        (void)!read(wait[0], &end, 1);
        _exit(0);
    }
    // With the parent's copy closed, a child that exits early makes the read below return 0
    // instead of blocking.
    close(ready[1]);
    close(wait[0]);
    char answer = 0;
    if (pid < 0 || read(ready[0], &answer, 1) != 1) {
        fail("the mapping process");
    }
    close(ready[0]);
    input = wait[1];
    return pid;
}

program_run run_program(const std::string &program, const std::vector<std::string> &arguments,
                        bool quiet) {
    std::vector<char *> argv = {const_cast<char *>(program.c_str())};
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        if (quiet) {
            dup2(null, STDERR_FILENO);
        }
        execv(program.c_str(), argv.data());
        // A failed exec reaches the caller as exit status 127 in run.status, not through fail.
        _exit(127);
    }
    program_run run{};
    rusage usage{};
    if (pid < 0 || wait4(pid, &run.status, 0, &usage) != pid) {
        fail(program);
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peak_kib = usage.ru_maxrss;
    return run;
}

template <typename Value>
Value median(std::vector<Value> values) {
    std::sort(values.begin(), values.end());
    // Values must not be empty; an even count gives the upper middle: {1, 2, 3, 4} yields index 2,
    // so 3.
    return values[values.size() / 2];
}

// The template's body is visible only here, so other value types need their own instantiation.
template double median(std::vector<double>);
template long median(std::vector<long>);

} // namespace snag_bench
