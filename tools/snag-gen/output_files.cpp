// SPDX-License-Identifier: MIT
#include "output_files.h"

#include "file_name.h"
#include "read_file.h"
#include "shown.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace snag_tools {

namespace {

// Short, so that a target whose name is as long as a name may be still has
// a temporary file beside it.
constexpr char temporary_pattern[] = ".snag-gen.XXXXXX";

[[noreturn]] void fail(const std::string &what, const std::string &path, int error) {
    throw output_error("cannot " + what + " " + shown_file(path) + ": " + std::strerror(error));
}

std::string directory_of(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// What a newly created file would get; mkstemp's own are 0600.
mode_t created_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// The path of a new file of a fresh name beside target, holding contents
// with mode; nothing is left behind when that fails.
std::string temporary_beside(const std::string &target, const std::string &contents, mode_t mode) {
    std::string path = directory_of(target) + temporary_pattern;
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        fail("write", target, errno);
    }
    FILE *const file = fdopen(fd, "wb");
    const bool written =
        file != nullptr &&
        std::fwrite(contents.data(), 1, contents.size(), file) == contents.size() &&
        fchmod(fd, mode) == 0;
    const int error = errno;
    const bool closed = file != nullptr ? std::fclose(file) == 0 : close(fd) == 0;
    if (!written || !closed) {
        unlink(path.c_str());
        fail("write", target, written ? errno : error);
    }
    return path;
}

// A second name beside target for the file there, under which it outlives
// being replaced and can be renamed back: a hard link, or a copy where none
// can be made (a file system without them).
std::string second_name_of(const std::string &target) {
    const std::string path = temporary_beside(target, "", 0600);
    unlink(path.c_str());
    if (link(target.c_str(), path.c_str()) == 0) {
        return path;
    }
    struct stat status {};
    if (stat(target.c_str(), &status) != 0) {
        fail("keep a copy of", target, errno);
    }
    try {
        return temporary_beside(target, read_file(target), status.st_mode & 07777);
    } catch (const read_error &error) {
        throw output_error(std::string("cannot keep a copy of the earlier file: ") + error.what());
    }
}

// What writing path replaces: nothing (the file is new), the regular file
// at path, or the regular file that a symbolic link at path leads to, which
// is replaced in its own directory so that the link stays. Anything else at
// path (a directory, a FIFO, a device, a socket, a link to one of them or
// to nothing) is refused: it is never removed or replaced.
struct replaced_file {
    std::string path; // where the new file goes
    bool exists;
};

replaced_file replaced_by(const std::string &path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            fail("replace", path, errno);
        }
        return {path, false};
    }
    if (S_ISDIR(status.st_mode)) {
        fail("replace", path, EISDIR);
    }
    if (S_ISREG(status.st_mode)) {
        return {path, true};
    }
    if (!S_ISLNK(status.st_mode)) {
        throw output_error("cannot replace " + shown_file(path) + ": it is not a regular file");
    }
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                               &std::free);
    if (resolved == nullptr || stat(resolved.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        throw output_error("cannot replace " + shown_file(path) +
                           ": it is a symbolic link, and not to a regular file");
    }
    return {resolved.get(), true};
}

// The files that write_files makes for itself, removed however it ends:
// the temporaries not yet renamed into place, and the second names of the
// earlier files not renamed back. An empty path is one that is gone.
struct own_files {
    std::vector<std::string> temporaries;
    std::vector<std::string> earlier;
    ~own_files() {
        for (const std::vector<std::string> *paths : {&temporaries, &earlier}) {
            for (const std::string &path : *paths) {
                if (!path.empty()) {
                    unlink(path.c_str());
                }
            }
        }
    }
};

// A path as the clash check tells paths apart: by its directory's device and
// inode and its name where the directory exists (else as written), or by the
// device and inode of the file it names.
using device_and_inode = std::pair<dev_t, ino_t>;

std::optional<device_and_inode> identity_of(const std::string &path) {
    struct stat status {};
    if (stat(path.empty() ? "." : path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return device_and_inode{status.st_dev, status.st_ino};
}

struct file_identity {
    explicit file_identity(const std::string &file)
        : path(file), directory(identity_of(directory_of(file))), name(file_name_of(file)),
          identity(identity_of(file)) {}

    bool same_as(const file_identity &other) const {
        const bool same_path = directory && other.directory
                                   ? directory == other.directory && name == other.name
                                   : path == other.path;
        return same_path || (identity && identity == other.identity);
    }

    std::string path;
    std::optional<device_and_inode> directory;
    std::string name;
    std::optional<device_and_inode> identity;
};

} // namespace

std::optional<std::string> clash_among(const std::string &input,
                                       const std::vector<output_file> &files) {
    const file_identity description(input);
    std::vector<file_identity> outputs;
    for (const output_file &file : files) {
        file_identity output(file.path);
        if (output.same_as(description)) {
            return "the output " + shown_file(file.path) + " is the description file " +
                   shown_file(input);
        }
        for (const file_identity &earlier : outputs) {
            if (output.same_as(earlier)) {
                return "the outputs " + shown_file(earlier.path) + " and " + shown_file(file.path) +
                       " are the same file";
            }
        }
        outputs.push_back(std::move(output));
    }
    return std::nullopt;
}

void write_files(const std::vector<output_file> &files, rename_function rename_file) {
    std::vector<replaced_file> targets;
    for (const output_file &file : files) {
        targets.push_back(replaced_by(file.path));
    }
    own_files own;
    for (std::size_t i = 0; i < files.size(); ++i) {
        own.temporaries.push_back(
            temporary_beside(targets[i].path, files[i].contents, created_file_mode()));
    }
    for (const replaced_file &target : targets) {
        own.earlier.push_back(target.exists ? second_name_of(target.path) : std::string());
    }

    for (std::size_t i = 0; i < files.size(); ++i) {
        if (rename_file(own.temporaries[i].c_str(), targets[i].path.c_str()) == 0) {
            own.temporaries[i].clear();
            continue;
        }
        const int error = errno;
        std::string not_restored;
        for (std::size_t done = 0; done < i; ++done) {
            const std::string &target = targets[done].path;
            std::string &earlier = own.earlier[done];
            if (earlier.empty() ? unlink(target.c_str()) != 0
                                : std::rename(earlier.c_str(), target.c_str()) != 0) {
                not_restored += " " + shown_file(target);
            } else {
                earlier.clear();
            }
        }
        std::string what = "rename a temporary file to";
        if (!not_restored.empty()) {
            what = "put back" + not_restored + " after failing to " + what;
        }
        fail(what, files[i].path, error);
    }
}

} // namespace snag_tools
