#include "output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace snag_gen {

namespace {

[[noreturn]] void fail(const std::string &what, const std::string &path, int error) {
    throw OutputError("cannot " + what + " " + path + ": " + std::strerror(error));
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

// The temporary file of one output, beside it; removed unless renamed into
// place.
class Temporary {
  public:
    explicit Temporary(const std::string &target) : target_(target) {
        const std::size_t slash = target_.rfind('/');
        const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
        std::string path = target_.substr(0, start) + "." + target_.substr(start) + ".XXXXXX";
        fd_ = mkstemp(path.data());
        if (fd_ < 0) {
            fail("write", target_, errno);
        }
        path_ = std::move(path);
    }

    ~Temporary() {
        if (fd_ >= 0) {
            close(fd_);
        }
        if (!path_.empty()) {
            unlink(path_.c_str());
        }
    }

    Temporary(const Temporary &) = delete;
    Temporary &operator=(const Temporary &) = delete;

    void write(const std::string &contents) {
        if (!write_all(fd_, contents) || fchmod(fd_, created_file_mode()) != 0) {
            fail("write", target_, errno);
        }
        const int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0) {
            fail("write", target_, errno);
        }
    }

    void rename_into_place() {
        if (std::rename(path_.c_str(), target_.c_str()) != 0) {
            fail("rename a temporary file to", target_, errno);
        }
        path_.clear();
    }

  private:
    std::string target_;
    std::string path_;
    int fd_ = -1;
};

} // namespace

void write_files(const std::vector<OutputFile> &files) {
    std::vector<std::unique_ptr<Temporary>> temporaries;
    for (const OutputFile &file : files) {
        temporaries.push_back(std::make_unique<Temporary>(file.path));
        temporaries.back()->write(file.contents);
    }
    for (const auto &temporary : temporaries) {
        temporary->rename_into_place();
    }
}

} // namespace snag_gen
