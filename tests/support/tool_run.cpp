// SPDX-License-Identifier: MIT
// Running a tool with its output captured; see tool_run.h.
#include "tool_run.h"

#include "scratch_dir.h"

#include <fcntl.h>
#include <unistd.h>

namespace snag_test {

namespace {

// Runs a command with stdout sent to a file and stderr captured through run_captured(), then reads
// the file back. A wrapped before_exec hook sets up the output and the alarm before the caller's
// own hook runs.
constexpr unsigned tool_seconds = 60;

} // namespace

tool_run run_tool(const std::vector<std::string> &command,
                  const std::vector<std::string> &arguments, const child_options &options,
                  const std::string &stdout_path) {
    // Lives until the result is built, so the output is read before the folder is removed.
    const scratch_dir scratch;
    const std::string out_path = stdout_path.empty() ? scratch.file("out") : stdout_path;
    child_options with_output = options;
    with_output.before_exec = [&out_path, &options] {
        const int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) {
            _exit(126);
        }
        // A pending alarm survives exec, so it still limits the tool itself.
        alarm(tool_seconds);
        if (options.before_exec) {
            options.before_exec();
        }
    };
    const child_run run = run_captured(command, arguments, with_output);
    return {run.status, stdout_path.empty() ? contents_of(out_path) : "", run.standard_error};
}

} // namespace snag_test
