// SPDX-License-Identifier: MIT
#include "read_file.h"

#include "shown.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace snag_tools {

// Reads a whole regular file into a string under a size limit, and throws read_error naming the
// file when that fails. open_regular_file opens and checks the file and passes the open descriptor
// to its caller, who must close it; read_file does so through a descriptor object, and
// read_description applies the limit of 16 MiB.
const std::size_t max_description_size = std::size_t{16} << 20;

namespace {

[[noreturn]] void fail(const std::string &path, const std::string &why) {
    throw read_error("cannot read " + shown_file(path) + ": " + why);
}

[[noreturn]] void fail(const std::string &path, int error) {
    fail(path, std::strerror(error));
}

// Closes the file however reading ends.
class descriptor {
  public:
    explicit descriptor(int fd) : fd_(fd) {}
    ~descriptor() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    descriptor(const descriptor &) = delete;
    descriptor &operator=(const descriptor &) = delete;
    int get() const { return fd_; }
    // Leaves -1 behind, which the destructor skips, so the number handed out stays open.
    int release() { return std::exchange(fd_, -1); }

  private:
    int fd_;
};

std::string too_large(std::size_t max_size) {
    return "larger than " + std::to_string(max_size) + " bytes";
}

} // namespace

int open_regular_file(const std::string &path) {
    // Non-blocking, so that opening a FIFO returns at once; fstat then
    // refuses it before any read.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        fail(path, errno);
    }
    descriptor file(fd);
    struct stat status {};
    if (fstat(file.get(), &status) != 0) {
        fail(path, errno);
    }
    // A directory can be opened for reading, so it is caught here and reported with the system's
    // own text for it.
    if (S_ISDIR(status.st_mode)) {
        fail(path, EISDIR);
    }
    if (!S_ISREG(status.st_mode)) {
        fail(path, "not a regular file");
    }
    return file.release();
}

std::string read_file(const std::string &path, std::size_t max_size) {
    const descriptor file(open_regular_file(path));
    struct stat status {};
    if (fstat(file.get(), &status) != 0) {
        fail(path, errno);
    }
    // Refuses a file already too large before reading any of it.
    if (static_cast<std::size_t>(status.st_size) > max_size) {
        fail(path, too_large(max_size));
    }
    std::string contents;
    char buffer[65536];
    for (;;) {
        // One byte more than may come tells a file that grew since fstat.
        const std::size_t room = max_size - contents.size();
        // With a limit of 10 and 10 bytes held, room is 0 and one byte is asked for: getting none
        // means the file ends there, getting one means it is too large.
        const std::size_t wanted = room < sizeof buffer ? room + 1 : sizeof buffer;
        const ssize_t got = read(file.get(), buffer, wanted);
        if (got < 0) {
            // A signal interrupted the call before it read anything, so trying again loses
            // nothing.
            if (errno == EINTR) {
                continue;
            }
            fail(path, errno);
        }
        if (got == 0) {
            return contents;
        }
        if (static_cast<std::size_t>(got) > room) {
            fail(path, too_large(max_size));
        }
        contents.append(buffer, static_cast<std::size_t>(got));
    }
}

std::string read_description(const std::string &path) {
    return read_file(path, max_description_size);
}

} // namespace snag_tools
