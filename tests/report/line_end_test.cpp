// SPDX-License-Identifier: MIT
// The line end on files, pipes and terminals. On a pseudo-terminal the
// master reads what the line discipline made of the bytes: with OPOST and
// ONLCR set it turns "\n" into "\r\n" itself, so a carriage return of the
// reporter's own would show as "\r\r\n"; with either cleared the reporter
// must write the carriage return.
#include "scenarios.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char slave_name[128];
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, slave_name, sizeof slave_name) != 0) {
        ADD_FAILURE() << "no pseudo-terminal: " << std::strerror(errno);
        return {};
    }
    const int slave = open(slave_name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios modes;
    if (slave < 0 || tcgetattr(slave, &modes) != 0) {
        ADD_FAILURE() << slave_name << ": " << std::strerror(errno);
        return {};
    }
    modes.c_oflag |= OPOST | ONLCR;
    modes.c_oflag &= ~cleared;
    EXPECT_EQ(tcsetattr(slave, TCSANOW, &modes), 0);

    const pid_t child = spawn_scenario(name, slave);
    close(slave);
    // Reads until the child's end is closed (then EIO).
    std::string shown = snag_test::read_all(master);
    close(master);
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
    const snag_test::ChildRun run = run_scenario(name, [fd] { dup2(fd, STDERR_FILENO); });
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
        const snag_test::ChildRun run = run_scenario(name);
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
