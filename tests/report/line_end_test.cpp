// SPDX-License-Identifier: MIT
// The line end on files, pipes and terminals. On a pseudo-terminal the
// master reads what the line discipline made of the bytes: with OPOST and
// ONLCR set it turns "\n" into "\r\n" itself, so a carriage return of the
// reporter's own would show as "\r\r\n"; with either cleared the reporter
// must write the carriage return.
#include "pseudo_terminal.h"
#include "read_all.h"
#include "scenarios.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace report_test;

// Every line's newline preceded by a carriage return.
std::string with_carriage_returns(const std::string &text) {
    std::string result;
    for (const char c : text) {
        if (c == '\n') {
            result += '\r';
        }
        result += c;
    }
    return result;
}

// What the scenario shows on a pseudo-terminal whose output modes are the
// usual ones less `cleared`.
std::string on_terminal(const std::string &name, tcflag_t cleared) {
    snag_test::pseudo_terminal terminal;
    if (!terminal.usable()) {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        return {};
    }
    const int device = open(terminal.device(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios modes;
    if (device < 0 || tcgetattr(device, &modes) != 0) {
        ADD_FAILURE() << terminal.device() << ": " << std::strerror(errno);
        return {};
    }
    modes.c_oflag |= OPOST | ONLCR;
    modes.c_oflag &= ~cleared;
    EXPECT_EQ(tcsetattr(device, TCSANOW, &modes), 0);

    const pid_t child = spawn_scenario(name, device);
    close(device);
    std::string shown = terminal.read_until_hangup();
    EXPECT_EQ(snag_test::wait_for(child), 0);
    return shown;
}

std::string in_file(const std::string &name) {
    std::FILE *file = std::tmpfile();
    if (file == nullptr) {
        ADD_FAILURE() << "tmpfile: " << std::strerror(errno);
        return {};
    }
    const int fd = fileno(file);
    const snag_test::child_run run = run_scenario(name, [fd] { dup2(fd, STDERR_FILENO); });
    EXPECT_EQ(run.status, 0);
    lseek(fd, 0, SEEK_SET);
    std::string written = snag_test::read_all(fd);
    std::fclose(file);
    return written;
}

const char *const short_and_long[] = {"origin code detail", "over-long detail"};

TEST(LineEnd, OnFilesAndPipesIsTheNewlineAlone) {
    for (const char *name : short_and_long) {
        SCOPED_TRACE(name);
        const std::string &expected = scenario(name).expected;
        expect_same_bytes(in_file(name), expected);
        const snag_test::child_run run = run_scenario(name);
        EXPECT_EQ(run.status, 0);
        expect_same_bytes(run.standard_error, expected);
    }
}

TEST(LineEnd, OnATerminalIsCarriageReturnAndNewline) {
    const struct {
        const char *modes;
        tcflag_t cleared;
    } terminals[] = {
        {"usual modes", 0},
        {"OPOST cleared", OPOST},
        {"ONLCR cleared", ONLCR},
    };
    for (const auto &terminal : terminals) {
        for (const char *name : short_and_long) {
            SCOPED_TRACE(std::string(terminal.modes) + ", " + name);
            expect_same_bytes(on_terminal(name, terminal.cleared),
                              with_carriage_returns(scenario(name).expected));
        }
    }
}

} // namespace
