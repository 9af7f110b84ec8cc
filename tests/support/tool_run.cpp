// SPDX-License-Identifier: MIT
// Running a tool with its output captured; see tool_run.h.
#include "tool_run.h"

#include "scratch_dir.h"

#include <algorithm>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace snag_test {

namespace {

// Runs a tool through run_captured with an added hook that sends standard output to a file and
// limits the running time, then reads that file back. The scratch directory lives until run_tool
// returns, so the output is read before its file is removed. In coverage builds, the profiling
// runtime's lines can be filtered out of the captured errors.
constexpr unsigned tool_seconds = 60;

} // namespace

tool_run run_tool(const std::vector<std::string> &command,
                  const std::vector<std::string> &arguments, const child_options &options,
                  const std::string &stdout_path) {
    const scratch_dir scratch;
    const std::string out_path = stdout_path.empty() ? scratch.file("out") : stdout_path;
    child_options with_output = options;
    with_output.before_exec = [&out_path, &options] {
        const int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) {
            _exit(126);
        }
        // A pending alarm survives execve. A tool that keeps SIGALRM's default action is ended by
        // it and reports 128 + 14 = 142.
        alarm(tool_seconds);
        if (options.before_exec) {
            options.before_exec();
        }
    };
    const child_run run = run_captured(command, arguments, with_output);
    return {run.status, stdout_path.empty() ? contents_of(out_path) : "", run.standard_error};
}

std::string without_coverage_complaints(const std::string &err) {
#ifdef SNAG_COVERAGE
    std::string kept;
    for (std::size_t at = 0; at < err.size();) {
        // Without a closing newline find gives npos, and the minimum falls on the last byte: for
        // "ab", end is 1 + 1 = 2.
        const std::size_t end = std::min(err.find('\n', at), err.size() - 1) + 1;
        const std::string_view line(err.data() + at, end - at);
        if (!line.starts_with("profiling:") && !line.starts_with("libgcov profiling error:")) {
            kept += line;
        }
        at = end;
    }
    return kept;
#else
    return err;
#endif
}

} // namespace snag_test
