// SPDX-License-Identifier: MIT
// A file in memory (memfd_create), for the tests and fuzz targets that hand
// the tools' readers a file of exact contents without a directory.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

namespace snag_test {

class memory_file {
  public:
    // contents, then zeros up to size bytes (a hole, which takes no memory).
    // Its descriptor is closed on exec unless `inherited`: a child that
    // inherits it opens it again by path() and sees /memfd:NAME (deleted),
    // as a process's own memory files show.
    memory_file(const std::string &name, std::string_view contents, off_t size,
                bool inherited = false)
        : fd_(memfd_create(name.c_str(), inherited ? 0U : MFD_CLOEXEC)) {
        if (fd_ < 0) {
            throw std::runtime_error("memfd_create failed");
        }
        for (std::size_t done = 0; done < contents.size();) {
            const ssize_t wrote = write(fd_, contents.data() + done, contents.size() - done);
            if (wrote <= 0) {
                close(fd_);
                throw std::runtime_error("writing a memory file failed");
            }
            done += static_cast<std::size_t>(wrote);
        }
        if (ftruncate(fd_, size) != 0) {
            close(fd_);
            throw std::runtime_error("sizing a memory file failed");
        }
    }
    ~memory_file() { close(fd_); }
    memory_file(const memory_file &) = delete;
    memory_file &operator=(const memory_file &) = delete;

    int fd() const { return fd_; }
    // The path that opens it again, here or in a child that inherited it.
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

  private:
    int fd_;
};

} // namespace snag_test
