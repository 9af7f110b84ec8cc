// SPDX-License-Identifier: MIT
// snag-code --annotate reading a log, against grep looking for the long
// numbers of the same log: a filter in a log pipeline must keep up with it.
#include "generated_log.h"
#include "goals.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using namespace bench;

// The children's environment: the C locale, in which grep is at its
// fastest, and no directories of descriptions but the one named.
std::vector<std::string> child_environment() {
    std::vector<std::string> environment;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        if (variable.rfind("LC_ALL=", 0) != 0 && variable.rfind("SNAG_ERRORS_PATH=", 0) != 0) {
            environment.push_back(variable);
        }
    }
    environment.emplace_back("LC_ALL=C");
    return environment;
}

std::vector<char *> pointers_to(const std::vector<std::string> &words) {
    std::vector<char *> pointers;
    for (const std::string &word : words) {
        pointers.push_back(const_cast<char *>(word.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

// Runs the command with its standard output into a pipe that this process
// reads to the end and throws away, as the next stage of a pipeline would
// (grep stops at its first match when its output is /dev/null); true when
// it exits with 0.
bool run_into_pipe(const std::vector<std::string> &command) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    static const std::vector<std::string> environment = child_environment();
    const std::vector<char *> argv = pointers_to(command);
    const std::vector<char *> envp = pointers_to(environment);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    static char sink[1 << 20];
    while (spawned == 0) {
        const ssize_t got = read(out[0], sink, sizeof sink);
        if (got == 0 || (got < 0 && errno != EINTR)) {
            break;
        }
    }
    close(out[0]);
    int status = 0;
    while (spawned == 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void run_filter(benchmark::State &state, const std::vector<std::string> &command) {
    const std::size_t size = generated_log_size();
    if (size == 0) {
        state.SkipWithError("cannot write the log");
        return;
    }
    for (auto _ : state) {
        if (!run_into_pipe(command)) {
            state.SkipWithError(("failed: " + command.front()).c_str());
            return;
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void annotate_log(benchmark::State &state) {
    run_filter(state,
               {SNAG_BENCH_CODE, "-f", SNAG_BENCH_COPY_ERRORS, "--annotate", generated_log()});
}

void grep_log(benchmark::State &state) {
    run_filter(state, {SNAG_BENCH_GREP, "-E", "[0-9]{9,}", generated_log()});
}

// The work is in the child: wall-clock time.
BENCHMARK(annotate_log)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(grep_log)->UseRealTime()->Unit(benchmark::kMillisecond);

constexpr double against_grep = 0.5;

const goal_set filters{
    goal{"annotate a log / grep its long numbers, bytes/s", "annotate_log", "grep_log",
         against_grep, measure::throughput},
};

} // namespace
