// SPDX-License-Identifier: MIT
#include "code_run.h"

#include "child_process.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace snag_code_test {

namespace {

// Long enough for a slow emulator; a run that takes longer hangs.
constexpr unsigned child_seconds = 60;

} // namespace

code_run run_code(const std::vector<std::string> &arguments, std::vector<std::string> environment,
                  const std::string &stdout_path) {
    char path[] = "/tmp/snag-code-test.XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        throw std::runtime_error("mkstemp failed");
    }
    snag_test::child_options options;
    options.environment = {"SNAG_ERRORS_PATH"};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    options.before_exec = [fd, stdout_path] {
        const int out = stdout_path.empty() ? fd : open(stdout_path.c_str(), O_WRONLY);
        if (out < 0 || dup2(out, STDOUT_FILENO) < 0) {
            _exit(126);
        }
        // Nothing that snag-code reads may make it wait.
        alarm(child_seconds);
    };
    const auto run = snag_test::run_captured(snag_test::command_of(SNAG_TEST_EMULATOR, SNAG_CODE),
                                             arguments, options);
    close(fd);
    std::ifstream in(path, std::ios::binary);
    std::string out{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    unlink(path);
    return {run.status, out, run.standard_error};
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> fields_of(const std::string &line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) {
        fields.push_back(field);
    }
    return fields;
}

std::string line(error_code code, const std::string &table, int offset, const std::string &name,
                 const std::string &text) {
    return std::to_string(code) + "\t" + table + "\t" + std::to_string(offset) + "\t" + name +
           "\t" + text;
}

} // namespace snag_code_test
