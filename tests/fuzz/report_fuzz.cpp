// SPDX-License-Identifier: MIT
// The reporter over arbitrary origins, codes and details passed as "%s",
// through snag, snag_va, a null snag_hook and a replacement hook. Standard
// error is a pipe while a report runs; each line read back must be exactly
// the line that the default reporter owes.
#include "codes.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "read_all.h"

#include <snag.h>

#include <cstdarg>
#include <fcntl.h>
#include <string>
#include <unistd.h>

// Where a sanitizer runtime is linked in, its reports go to the real
// standard error even while a report of ours goes to the pipe.
extern "C" void __sanitizer_set_report_fd(void *fd) __attribute__((weak));

namespace {

using snag_fuzz::fuzz_input;

constexpr std::size_t max_reports = 16;
// Far below a pipe's capacity, so that a report never waits for the reader.
constexpr std::size_t max_origin = 512;
constexpr std::size_t max_detail = 2048;

const char *const messages[] = {"Disk full", "Device not ready", "", "%s%n%d %%"};
const error_table table = {messages, snag_internal::base_of_name("demo"), 4};
et_list node = {nullptr, &table};

int real_stderr = -1;
int pipe_read = -1;
int pipe_write = -1;
reporter_proc default_hook = nullptr;

void set_up() {
    int fds[2];
    FUZZ_CHECK(pipe2(fds, O_CLOEXEC) == 0);
    pipe_read = fds[0];
    pipe_write = fds[1];
    FUZZ_CHECK(fcntl(pipe_read, F_SETFL, O_NONBLOCK) == 0);
    real_stderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    FUZZ_CHECK(real_stderr >= 0);
    if (__sanitizer_set_report_fd != nullptr) {
        __sanitizer_set_report_fd(
            reinterpret_cast<void *>(static_cast<std::intptr_t>(real_stderr)));
    }
    default_hook = snag_hook;
    FUZZ_CHECK(default_hook != nullptr);
    _et_list = &node;
}

// The pipe is non-blocking: this reads what the report wrote, and no more.
std::string drain_pipe() {
    return snag_test::read_all(pipe_read);
}

// What a replacement hook was handed.
struct received_report {
    int calls;
    const char *origin;
    error_code code;
    const char *format;
    const char *detail;
};
received_report received;

void recording_hook(const char *origin, error_code code, const char *format, va_list args) {
    received = {received.calls + 1, origin, code, format,
                format != nullptr ? va_arg(args, const char *) : nullptr};
}

void report_va(const char *origin, error_code code, const char *format, ...) {
    va_list args;
    va_start(args, format);
    snag_va(origin, code, format, args);
    va_end(args);
}

struct report_call {
    bool has_origin;
    std::string origin;
    error_code code;
    bool has_detail;
    std::string detail;

    const char *origin_text() const { return has_origin ? origin.c_str() : nullptr; }
    const char *format() const { return has_detail ? "%s" : nullptr; }
    const char *detail_text() const { return has_detail ? detail.c_str() : nullptr; }

    std::string expected_line() const {
        std::string line;
        if (has_origin) {
            line += origin.c_str();
            line += ": ";
        }
        if (code != 0) {
            line += error_message(code);
            line += ' ';
        }
        if (has_detail) {
            line += detail.c_str();
        }
        return line + '\n';
    }
};

report_call next_report(fuzz_input &input) {
    report_call report{};
    report.has_origin = input.choice(4) != 0;
    report.origin = input.text(max_origin);
    switch (input.choice(3)) {
    case 0:
        report.code = input.take<error_code>();
        break;
    case 1:
        report.code = table.base + input.byte();
        break;
    default:
        report.code = input.byte();
        break;
    }
    report.has_detail = input.choice(4) != 0;
    report.detail = input.text(max_detail);
    return report;
}

// Through the default reporter, reached in one of three ways.
void check_default_line(const report_call &report, unsigned way) {
    FUZZ_CHECK(dup2(pipe_write, STDERR_FILENO) == STDERR_FILENO);
    if (way == 0) {
        snag(report.origin_text(), report.code, report.format(), report.detail_text());
    } else if (way == 1) {
        report_va(report.origin_text(), report.code, report.format(), report.detail_text());
    } else {
        snag_hook = nullptr; // a program may clear the slot itself
        snag(report.origin_text(), report.code, report.format(), report.detail_text());
    }
    FUZZ_CHECK(dup2(real_stderr, STDERR_FILENO) == STDERR_FILENO);
    FUZZ_CHECK(snag_hook == default_hook);
    FUZZ_CHECK(drain_pipe() == report.expected_line());
}

void check_replacement(const report_call &report) {
    received = {};
    FUZZ_CHECK(set_snag_hook(recording_hook) == default_hook);
    FUZZ_CHECK(dup2(pipe_write, STDERR_FILENO) == STDERR_FILENO);
    snag(report.origin_text(), report.code, report.format(), report.detail_text());
    FUZZ_CHECK(dup2(real_stderr, STDERR_FILENO) == STDERR_FILENO);
    FUZZ_CHECK(reset_snag_hook() == recording_hook);
    FUZZ_CHECK(received.calls == 1);
    FUZZ_CHECK(received.origin == report.origin_text());
    FUZZ_CHECK(received.code == report.code);
    FUZZ_CHECK(received.format == report.format());
    FUZZ_CHECK(received.detail == report.detail_text());
    FUZZ_CHECK(drain_pipe().empty());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    set_up();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz_input input(data, size);
    for (std::size_t i = 0; i < max_reports && !input.empty(); ++i) {
        const unsigned way = input.choice(4);
        const report_call report = next_report(input);
        if (way == 3) {
            check_replacement(report);
        } else {
            check_default_line(report, way);
        }
    }
    return 0;
}
