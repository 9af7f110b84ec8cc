// SPDX-License-Identifier: MIT
#include "code_run.h"

#include "child_process.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace snag_test {

code_run run_code(const std::vector<std::string> &arguments, std::vector<std::string> environment) {
    char path[] = "/tmp/snag-code-test.XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        throw std::runtime_error("mkstemp failed");
    }
    child_options options;
    options.environment = {"SNAG_ERRORS_PATH"};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    options.before_exec = [fd] {
        if (dup2(fd, STDOUT_FILENO) < 0) {
            _exit(126);
        }
    };
    const auto run = run_captured(command_of(SNAG_TEST_EMULATOR, SNAG_CODE), arguments, options);
    close(fd);
    std::ifstream in(path, std::ios::binary);
    std::string out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    unlink(path);
    return {run.status, out, run.standard_error};
}

} // namespace snag_test
