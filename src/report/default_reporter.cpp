// SPDX-License-Identifier: MIT
// The default reporter: one line on stderr, "origin: message detail".
#include "report/default_reporter.h"
#include "report/stream_line.h"

#include <cerrno>
#include <cstdio>
#include <termios.h>

namespace snag_internal {

namespace {

constexpr char origin_separator[] = ": ";
constexpr char message_separator = ' ';

// A terminal whose output modes do not turn a newline into CR LF gets the
// carriage return from us. isatty is itself a tcgetattr, so one call tells
// both whether the stream is a terminal and what its output modes are.
bool needs_carriage_return(std::FILE *stream) {
    termios modes;
    if (tcgetattr(fileno(stream), &modes) != 0) {
        return false; // not a terminal
    }
    constexpr tcflag_t newline_to_crlf = OPOST | ONLCR;
    return (modes.c_oflag & newline_to_crlf) != newline_to_crlf;
}

// The line goes out when `line` goes out of scope, at the end of this
// function.
SNAG_PRINTF_LIKE(3, 0)
void write_line(const char *origin, error_code code, const char *format, va_list args) {
    // Asked before the stream is locked, so that no lock of the library is
    // ever waited for while the stream is held.
    const char *message = code != 0 ? error_message(code) : nullptr;
    std::FILE *const stream = stderr;
    const bool ends_with_carriage_return = needs_carriage_return(stream);

    stream_line line(stream);
    if (origin != nullptr) {
        line.append(origin);
        line.append(origin_separator);
    }
    if (message != nullptr) {
        line.append(message);
        line.append(message_separator);
    }
    if (format != nullptr) {
        line.append_formatted(format, args);
    }
    if (ends_with_carriage_return) {
        line.append('\r');
    }
    line.append('\n');
}

} // namespace

void default_reporter(const char *origin, error_code code, const char *format, va_list args) {
    const int saved_errno = errno;
    write_line(origin, code, format, args);
    // Output errors are ignored, and leave no trace for the caller either.
    errno = saved_errno;
}

} // namespace snag_internal
