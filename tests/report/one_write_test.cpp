// SPDX-License-Identifier: MIT
// On a SOCK_SEQPACKET socket every write(2) arrives as a record of its own,
// so the records show how many writes a line took.
#include "lines.h"
#include "scenarios.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace report_test;
using snag_test::whole_lines_of;

std::vector<std::string> records_of(const std::string &name) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        ADD_FAILURE() << "socketpair: " << std::strerror(errno);
        return {};
    }
    const pid_t child = spawn_scenario(name, ends[1]);
    close(ends[1]);
    std::vector<std::string> records;
    std::string record(1 << 18, '\0');
    for (;;) {
        // MSG_TRUNC: the record's whole length, even when it is cut.
        const ssize_t got = recv(ends[0], record.data(), record.size(), MSG_TRUNC);
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ADD_FAILURE() << "recv: " << std::strerror(errno);
            break;
        }
        const std::size_t length = static_cast<std::size_t>(got);
        EXPECT_LE(length, record.size()) << "a record was cut";
        records.push_back(record.substr(0, length));
    }
    close(ends[0]);
    EXPECT_EQ(snag_test::wait_for(child), 0);
    return records;
}

std::string joined(const std::vector<std::string> &records) {
    std::string text;
    for (const std::string &record : records) {
        text += record;
    }
    return text;
}

// Whatever its length, and whatever buffer the program gave stderr.
TEST(OneWrite, EachLineIsOneWrite) {
    for (const report_scenario &each : scenarios()) {
        if (each.whole_lines) {
            SCOPED_TRACE(each.name);
            EXPECT_EQ(records_of(each.name), whole_lines_of(each.expected));
        }
    }
}

// Only a line that cannot have memory goes out in pieces: in order, and
// with the short line before it still whole.
TEST(OneWrite, WithoutMemoryAnOverLongLineGoesOutInPiecesInOrder) {
    const report_scenario &each = scenario("no allocation");
    const std::vector<std::string> records = records_of(each.name);
    const std::vector<std::string> lines = whole_lines_of(each.expected);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_GT(records.size(), 2u);
    EXPECT_EQ(records.front(), lines.front());
    expect_same_bytes(joined(records), each.expected);
}

} // namespace
