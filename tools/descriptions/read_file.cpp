// SPDX-License-Identifier: MIT
#include "read_file.h"

#include "shown.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace snag_tools {

namespace {

[[noreturn]] void fail(const std::string &path, int error) {
    throw read_error("cannot read " + shown(path) + ": " + std::strerror(error));
}

// Closes the file however reading ends.
class descriptor {
  public:
    explicit descriptor(int fd) : fd_(fd) {}
    ~descriptor() { close(fd_); }
    descriptor(const descriptor &) = delete;
    descriptor &operator=(const descriptor &) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

} // namespace

std::string read_file(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail(path, errno);
    }
    const descriptor file(fd);
    std::string contents;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(path, errno);
        }
        if (got == 0) {
            return contents;
        }
        contents.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace snag_tools
