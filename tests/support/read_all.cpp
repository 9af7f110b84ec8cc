// SPDX-License-Identifier: MIT
// Reading a descriptor out; see read_all.h.
#include "read_all.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <unistd.h>

namespace snag_test {

// Collects a descriptor's bytes in chunks, polling before each read when patience is not negative.
// The patience starts afresh with every poll, so it bounds each silence, not the total; a timeout
// or an error returns what has arrived so far.
std::string read_at_least(int fd, std::size_t length, int patience) {
    std::string text;
    char chunk[4096];
    while (text.size() < length) {
        if (patience >= 0) {
            pollfd ready{fd, POLLIN, 0};
            const int polled = poll(&ready, 1, patience);
            if (polled < 0 && errno == EINTR) {
                continue;
            }
            if (polled <= 0) {
                return text;
            }
        }
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got > 0) {
            text.append(chunk, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            return text;
        }
    }
    return text;
}

std::string read_all(int fd) {
    // SIZE_MAX is out of reach, so only read itself ends the loop.
    return read_at_least(fd, SIZE_MAX, -1);
}

} // namespace snag_test
