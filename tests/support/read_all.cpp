// SPDX-License-Identifier: MIT
// Reading a descriptor out; see read_all.h.
#include "read_all.h"

#include <cerrno>
#include <unistd.h>

namespace snag_test {

std::string read_all(int fd) {
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got > 0) {
            text.append(chunk, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            return text;
        }
    }
}

} // namespace snag_test
