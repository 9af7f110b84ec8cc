// SPDX-License-Identifier: MIT
// A file is opened through /proc/PID/map_files first, which gives the very
// file mapped even when its path now names another file or none; where
// that is not permitted, through /proc/PID/exe for the executable, or its
// path if that still names the same file.
#include "process_binaries.h"

#include "read_file.h"
#include "shown.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace snag_tools {

namespace {

bool read_mapping(const std::string &line, mapped_file &mapping) {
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

bool is_file(const struct stat &status, const mapped_file &mapping) {
    return status.st_dev == mapping.device && status.st_ino == mapping.inode;
}

// What became of a path that was tried.
enum class path_state { opened, not_regular, other_file, failed };

struct attempt {
    path_state state;
    int fd = -1;
    int error = 0; // for failed
};

// Opens path if it names the mapped file and that is a regular file.
attempt open_if_mapped(const std::string &path, const mapped_file &mapping) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return {path_state::failed, -1, errno};
    }
    if (!is_file(status, mapping)) {
        return {path_state::other_file};
    }
    if (!S_ISREG(status.st_mode)) {
        return {path_state::not_regular};
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return {path_state::failed, -1, errno};
    }
    if (fstat(fd, &status) != 0 || !is_file(status, mapping)) {
        close(fd);
        return {path_state::other_file};
    }
    return {path_state::opened, fd};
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

constexpr std::string_view deleted_mark = " (deleted)";

std::string proc_of(pid_t pid) {
    return "/proc/" + std::to_string(pid);
}

} // namespace

std::vector<mapped_file> files_of_process(pid_t pid) {
    std::istringstream maps(maps_of(proc_of(pid), pid));
    std::vector<mapped_file> found;
    std::set<std::pair<dev_t, ino_t>> seen;
    for (std::string line; std::getline(maps, line);) {
        mapped_file mapping;
        if (read_mapping(line, mapping) && seen.emplace(mapping.device, mapping.inode).second) {
            found.push_back(std::move(mapping));
        }
    }
    return found;
}

int open_mapped_file(pid_t pid, const mapped_file &file) {
    const std::string proc = proc_of(pid);
    const std::string map_files = proc + "/map_files/" + file.range;
    const attempt through_map = open_if_mapped(map_files, file);
    if (through_map.state == path_state::opened) {
        return through_map.fd;
    }
    if (through_map.state == path_state::not_regular) {
        return -1;
    }
    // The executable's link needs only the permission to read the process.
    const attempt through_exe = open_if_mapped(proc + "/exe", file);
    if (through_exe.state == path_state::opened) {
        return through_exe.fd;
    }
    attempt through_path = open_if_mapped(file.path, file);
    if (through_path.state == path_state::opened) {
        return through_path.fd;
    }
    // The kernel marks the path of a file deleted since it was mapped; what
    // is at the path now tells a replaced file from a deleted one.
    if (file.path.size() > deleted_mark.size() &&
        file.path.compare(file.path.size() - deleted_mark.size(), deleted_mark.size(),
                          deleted_mark) == 0) {
        through_path =
            open_if_mapped(file.path.substr(0, file.path.size() - deleted_mark.size()), file);
        if (through_path.state == path_state::opened) {
            return through_path.fd;
        }
    }
    if (through_path.state == path_state::not_regular) {
        return -1;
    }
    const std::string cannot =
        "cannot read " + shown(file.path) + " of process " + std::to_string(pid) + ": ";
    const bool map_files_denied = through_map.state == path_state::failed &&
                                  (through_map.error == EPERM || through_map.error == EACCES);
    const bool path_gone =
        through_path.state == path_state::other_file ||
        (through_path.state == path_state::failed && through_path.error == ENOENT);
    if (path_gone && map_files_denied) {
        throw read_error(cannot + "the file was " +
                         (through_path.state == path_state::other_file ? "replaced" : "deleted") +
                         " since the process mapped it, and only a user with CAP_SYS_ADMIN or "
                         "CAP_CHECKPOINT_RESTORE may open it through " +
                         shown(map_files));
    }
    if (path_gone || map_files_denied) {
        // The reason that concerns the file itself.
        const attempt &why = path_gone ? through_map : through_path;
        throw read_error(cannot + (why.state == path_state::failed
                                       ? std::strerror(why.error)
                                       : "the file mapped is no longer the one at its path"));
    }
    throw read_error(cannot + std::strerror(through_path.error));
}

} // namespace snag_tools
