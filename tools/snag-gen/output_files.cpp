// SPDX-License-Identifier: MIT
#include "output_files.h"

#include "file_name.h"
#include "read_file.h"
#include "shown.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace snag_tools {

namespace {

// Short, so that a target whose name is as long as a name may be still has
// a temporary file beside it.
constexpr char temporary_pattern[] = ".snag-gen.XXXXXX";
constexpr int link_attempts = 100;

[[noreturn]] void fail(const std::string &what, const std::string &path, int error) {
    throw output_error("cannot " + what + " " + shown(path) + ": " + std::strerror(error));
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

bool write_all(int fd, const std::string &contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t wrote = write(fd, contents.data() + done, contents.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// A file of a fresh name in the directory of target, removed unless
// released.
class temporary_file {
  public:
    explicit temporary_file(const std::string &target) : target_(target) {
        std::string path = directory_of(target) + temporary_pattern;
        fd_ = mkstemp(path.data());
        if (fd_ < 0) {
            fail("write", target_, errno);
        }
        path_ = std::move(path);
    }

    ~temporary_file() {
        if (fd_ >= 0) {
            close(fd_);
        }
        if (!path_.empty()) {
            unlink(path_.c_str());
        }
    }

    temporary_file(const temporary_file &) = delete;
    temporary_file &operator=(const temporary_file &) = delete;

    void write(const std::string &contents, mode_t mode) {
        if (!write_all(fd_, contents) || fchmod(fd_, mode) != 0) {
            fail("write", target_, errno);
        }
        const int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0) {
            fail("write", target_, errno);
        }
    }

    const std::string &path() const { return path_; }
    void release() { path_.clear(); }

  private:
    std::string target_;
    std::string path_;
    int fd_ = -1;
};

// A second name for the file at target, under which it survives being
// replaced; removed unless released. A file system without hard links gets
// a copy instead.
class backup_file {
  public:
    explicit backup_file(const std::string &target) {
        for (int attempt = 0; attempt < link_attempts; ++attempt) {
            temporary_file name(target);
            std::string path = name.path();
            unlink(path.c_str());
            name.release();
            if (link(target.c_str(), path.c_str()) == 0) {
                path_ = std::move(path);
                return;
            }
            if (errno != EEXIST) {
                break;
            }
        }
        copy_of(target);
    }

    ~backup_file() {
        if (copy_) {
            return; // the temporary_file removes itself
        }
        if (!path_.empty()) {
            unlink(path_.c_str());
        }
    }

    backup_file(const backup_file &) = delete;
    backup_file &operator=(const backup_file &) = delete;

    // Puts the earlier file back at target; false when that fails.
    bool restore(const std::string &target) {
        const std::string &path = copy_ ? copy_->path() : path_;
        if (std::rename(path.c_str(), target.c_str()) != 0) {
            return false;
        }
        if (copy_) {
            copy_->release();
        }
        path_.clear();
        return true;
    }

  private:
    void copy_of(const std::string &target) {
        struct stat status {};
        if (stat(target.c_str(), &status) != 0) {
            fail("keep a copy of", target, errno);
        }
        std::string contents;
        try {
            contents = read_file(target);
        } catch (const read_error &error) {
            throw output_error(std::string("cannot keep a copy of the earlier file: ") +
                               error.what());
        }
        copy_ = std::make_unique<temporary_file>(target);
        copy_->write(contents, status.st_mode & 07777);
    }

    std::string path_;
    std::unique_ptr<temporary_file> copy_;
};

// What writing path replaces: nothing (the file is new), the regular file
// at path, or the regular file that a symbolic link at path leads to, which
// is replaced in its own folder so that the link stays. Anything else at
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
    if (S_ISLNK(status.st_mode)) {
        const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                                   &std::free);
        if (resolved != nullptr && stat(resolved.get(), &status) == 0 && S_ISREG(status.st_mode)) {
            return {resolved.get(), true};
        }
        throw output_error("cannot replace " + shown(path) +
                           ": it is a symbolic link, and not to a regular file");
    }
    throw output_error("cannot replace " + shown(path) + ": it is not a regular file");
}

// A file as the clash check tells files apart.
struct file_identity {
    std::string path;
    bool have_directory = false;
    dev_t directory_device = 0;
    ino_t directory_inode = 0;
    std::string name;
    bool have_file = false;
    dev_t device = 0;
    ino_t inode = 0;

    explicit file_identity(const std::string &file) : path(file), name(file_name_of(file)) {
        const std::string directory = directory_of(file);
        struct stat status {};
        if (stat(directory.empty() ? "." : directory.c_str(), &status) == 0) {
            have_directory = true;
            directory_device = status.st_dev;
            directory_inode = status.st_ino;
        }
        if (stat(file.c_str(), &status) == 0) {
            have_file = true;
            device = status.st_dev;
            inode = status.st_ino;
        }
    }

    bool same_as(const file_identity &other) const {
        const bool same_path = have_directory && other.have_directory
                                   ? directory_device == other.directory_device &&
                                         directory_inode == other.directory_inode &&
                                         name == other.name
                                   : path == other.path;
        const bool same_file =
            have_file && other.have_file && device == other.device && inode == other.inode;
        return same_path || same_file;
    }
};

} // namespace

std::optional<std::string> clash_among(const std::string &input,
                                       const std::vector<output_file> &files) {
    const file_identity description(input);
    std::vector<file_identity> outputs;
    for (const output_file &file : files) {
        file_identity output(file.path);
        if (output.same_as(description)) {
            return "the output " + shown(file.path) + " is the description file " + shown(input);
        }
        for (const file_identity &earlier : outputs) {
            if (output.same_as(earlier)) {
                return "the outputs " + shown(earlier.path) + " and " + shown(file.path) +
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
    std::vector<std::unique_ptr<temporary_file>> temporaries;
    for (std::size_t i = 0; i < files.size(); ++i) {
        temporaries.push_back(std::make_unique<temporary_file>(targets[i].path));
        temporaries.back()->write(files[i].contents, created_file_mode());
    }
    std::vector<std::unique_ptr<backup_file>> backups;
    for (const replaced_file &target : targets) {
        backups.push_back(target.exists ? std::make_unique<backup_file>(target.path) : nullptr);
    }

    for (std::size_t i = 0; i < files.size(); ++i) {
        if (rename_file(temporaries[i]->path().c_str(), targets[i].path.c_str()) == 0) {
            temporaries[i]->release();
            continue;
        }
        const int error = errno;
        std::string not_restored;
        for (std::size_t done = 0; done < i; ++done) {
            const std::string &target = targets[done].path;
            const bool restored =
                backups[done] ? backups[done]->restore(target) : unlink(target.c_str()) == 0;
            if (!restored) {
                not_restored += " " + shown(target);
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
