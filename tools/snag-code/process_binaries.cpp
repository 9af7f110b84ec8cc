// SPDX-License-Identifier: MIT
// A file is opened through /proc/PID/map_files first, which gives the very
// file mapped even when its path now names another file or none; where
// that is not permitted, through /proc/PID/exe for the executable, or its
// path if that still names the same file.
#include "process_binaries.h"

#include "shown.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace snag_tools {

namespace {

// One line of /proc/PID/maps that maps a file.
struct file_mapping {
    std::string range; // as map_files names it: START-END in hexadecimal
    dev_t device;
    ino_t inode;
    std::string path;
};

bool read_mapping(const std::string &line, file_mapping &mapping) {
    std::istringstream fields(line);
    std::string permissions, offset, device;
    unsigned long long inode = 0;
    if (!(fields >> mapping.range >> permissions >> offset >> device >> inode) || inode == 0) {
        return false;
    }
    unsigned major_number = 0, minor_number = 0;
    if (std::sscanf(device.c_str(), "%x:%x", &major_number, &minor_number) != 2) {
        return false;
    }
    mapping.device = makedev(major_number, minor_number);
    mapping.inode = static_cast<ino_t>(inode);
    std::getline(fields >> std::ws, mapping.path);
    return !mapping.path.empty() && mapping.path.front() == '/';
}

bool is_file(const struct stat &status, const file_mapping &mapping) {
    return status.st_dev == mapping.device && status.st_ino == mapping.inode;
}

// Opens path if it names the mapped file and that is a regular file; sets
// `regular` to false for a device or the like, which is never opened (that
// could act on the device) and holds no binary. Else -1 with errno.
int open_if_mapped(const std::string &path, const file_mapping &mapping, bool &regular) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return -1;
    }
    if (!is_file(status, mapping)) {
        errno = ENOENT;
        return -1;
    }
    regular = S_ISREG(status.st_mode);
    if (!regular) {
        return -1;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0 && (fstat(fd, &status) != 0 || !is_file(status, mapping))) {
        close(fd);
        errno = ENOENT;
        return -1;
    }
    return fd;
}

// The mapped file, open, or -1 with errno saying why; `regular` as above.
int open_mapped(const std::string &proc, const file_mapping &mapping, bool &regular) {
    regular = true;
    int fd = open_if_mapped(proc + "/map_files/" + mapping.range, mapping, regular);
    if (fd >= 0 || !regular) {
        return fd;
    }
    const int map_files_error = errno;
    for (const std::string &path : {proc + "/exe", mapping.path}) {
        fd = open_if_mapped(path, mapping, regular);
        if (fd >= 0 || !regular) {
            return fd;
        }
    }
    errno = map_files_error;
    return -1;
}

[[noreturn]] void fail(pid_t pid, int error) {
    // The process's directory is missing when there is no such process.
    throw process_error("cannot read process " + std::to_string(pid) + ": " +
                        std::strerror(error == ENOENT ? ESRCH : error));
}

// The text of /proc/PID/maps.
std::string maps_of(const std::string &proc, pid_t pid) {
    const int fd = open((proc + "/maps").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail(pid, errno);
    }
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        text.append(buffer, static_cast<std::size_t>(got > 0 ? got : 0));
    }
    const int error = errno;
    close(fd);
    if (got < 0) {
        fail(pid, error);
    }
    return text;
}

} // namespace

mapped_file::~mapped_file() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

mapped_file::mapped_file(mapped_file &&other) noexcept
    : name_(std::move(other.name_)), fd_(std::exchange(other.fd_, -1)) {}

process_files files_of_process(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::istringstream maps(maps_of(proc, pid));
    process_files found;
    std::set<std::pair<dev_t, ino_t>> seen;
    for (std::string line; std::getline(maps, line);) {
        file_mapping mapping;
        if (!read_mapping(line, mapping) || !seen.emplace(mapping.device, mapping.inode).second) {
            continue;
        }
        bool regular = true;
        const int fd = open_mapped(proc, mapping, regular);
        if (fd < 0 && !regular) {
            continue;
        }
        if (fd < 0) {
            found.warnings.push_back("cannot read " + shown(mapping.path) + " of process " +
                                     std::to_string(pid) + ": " + std::strerror(errno));
            continue;
        }
        found.files.emplace_back(mapping.path, fd);
    }
    return found;
}

} // namespace snag_tools
