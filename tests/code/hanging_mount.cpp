// SPDX-License-Identifier: MIT
// The server speaks the kernel's FUSE protocol on /dev/fuse itself, in a
// child process that makes the mount namespace and mounts in it, so that
// nothing of the test itself can wait on the mount. The server dies with
// the test (PR_SET_PDEATHSIG), which fails every read still waiting; the
// namespace, and the mount with it, go with the last of its processes.
#include "hanging_mount.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace snag_code_test {

namespace {

// The files' nodes, in the order given, after the root's.
constexpr std::uint64_t first_file_node = FUSE_ROOT_ID + 1;

double seconds_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

class server {
  public:
    server(int fuse, std::vector<fuse_file> files) : fuse_(fuse), files_(std::move(files)) {}

    [[noreturn]] void serve() {
        std::vector<char> buffer(FUSE_MIN_READ_BUFFER + 65536);
        for (;;) {
            answer_trickles();
            pollfd request{fuse_, POLLIN, 0};
            if (poll(&request, 1, trickle_wait_ms()) <= 0) {
                continue;
            }
            const ssize_t got = read(fuse_, buffer.data(), buffer.size());
            if (got < 0 && (errno == EINTR || errno == ENOENT)) {
                continue;
            }
            if (got < static_cast<ssize_t>(sizeof(fuse_in_header))) {
                _exit(0);
            }
            fuse_in_header header;
            std::memcpy(&header, buffer.data(), sizeof header);
            answer(header, buffer.data() + sizeof header);
        }
    }

  private:
    struct trickling {
        std::uint64_t unique;
        const fuse_file *file;
        std::uint64_t offset;
        std::uint64_t size;
        double due;
    };

    const fuse_file *file_of(std::uint64_t node) const {
        return node >= first_file_node && node - first_file_node < files_.size()
                   ? &files_[node - first_file_node]
                   : nullptr;
    }

    fuse_attr attributes(std::uint64_t node) const {
        const fuse_file *file = file_of(node);
        fuse_attr attr{};
        attr.ino = node;
        attr.nlink = file == nullptr ? 2 : 1;
        attr.mode = file == nullptr ? S_IFDIR | 0755 : S_IFREG | 0444;
        attr.size = file == nullptr ? 0 : file->contents.size();
        attr.blocks = (attr.size + 511) / 512;
        attr.blksize = 4096;
        return attr;
    }

    void reply(std::uint64_t unique, int error, const void *body, std::size_t size) const {
        fuse_out_header header{};
        header.len = static_cast<std::uint32_t>(sizeof header + size);
        header.error = -error;
        header.unique = unique;
        iovec parts[2] = {{&header, sizeof header}, {const_cast<void *>(body), size}};
        if (writev(fuse_, parts, size > 0 ? 2 : 1) < 0) {
            // The request is no longer waited for (its reader was killed).
        }
    }

    void answer_trickles() {
        const double now = seconds_now();
        for (auto due = trickles_.begin(); due != trickles_.end();) {
            if (due->due > now) {
                ++due;
                continue;
            }
            answer_read(due->unique, *due->file, due->offset, due->size);
            due = trickles_.erase(due);
        }
    }

    void answer_read(std::uint64_t unique, const fuse_file &file, std::uint64_t offset,
                     std::uint64_t size) const {
        const std::string &contents = file.contents;
        const std::uint64_t from = std::min<std::uint64_t>(offset, contents.size());
        reply(unique, 0, contents.data() + from, std::min(size, contents.size() - from));
    }

    int trickle_wait_ms() const {
        if (trickles_.empty()) {
            return -1;
        }
        const auto first =
            std::min_element(trickles_.begin(), trickles_.end(),
                             [](const trickling &a, const trickling &b) { return a.due < b.due; });
        return std::max(0, static_cast<int>((first->due - seconds_now()) * 1000) + 1);
    }

    void answer(const fuse_in_header &request, const char *body) {
        switch (request.opcode) {
        case FUSE_INIT: {
            fuse_init_in in;
            std::memcpy(&in, body, sizeof in);
            fuse_init_out out{};
            out.major = FUSE_KERNEL_VERSION;
            out.minor = in.minor < FUSE_KERNEL_MINOR_VERSION ? in.minor : FUSE_KERNEL_MINOR_VERSION;
            out.max_readahead = in.max_readahead;
            out.max_background = 16;
            out.congestion_threshold = 12;
            out.max_write = 65536;
            out.time_gran = 1;
            reply(request.unique, 0, &out, sizeof out);
            break;
        }
        case FUSE_LOOKUP: {
            const auto found =
                std::find_if(files_.begin(), files_.end(),
                             [body](const fuse_file &file) { return file.name == body; });
            if (request.nodeid != FUSE_ROOT_ID || found == files_.end()) {
                reply(request.unique, ENOENT, nullptr, 0);
                break;
            }
            fuse_entry_out out{};
            out.nodeid = first_file_node + static_cast<std::uint64_t>(found - files_.begin());
            out.generation = 1;
            out.entry_valid = out.attr_valid = 3600;
            out.attr = attributes(out.nodeid);
            reply(request.unique, 0, &out, sizeof out);
            break;
        }
        case FUSE_GETATTR: {
            fuse_attr_out out{};
            out.attr_valid = 3600;
            out.attr = attributes(request.nodeid);
            reply(request.unique, 0, &out, sizeof out);
            break;
        }
        case FUSE_OPEN: {
            fuse_open_out out{};
            out.fh = 1;
            // Every read comes here, a byte's answer is a byte's read: the
            // page cache would take a short answer for the file's end.
            out.open_flags = FOPEN_DIRECT_IO;
            reply(request.unique, 0, &out, sizeof out);
            break;
        }
        case FUSE_READ: {
            fuse_read_in in;
            std::memcpy(&in, body, sizeof in);
            const fuse_file *file = file_of(request.nodeid);
            if (file == nullptr) {
                reply(request.unique, EIO, nullptr, 0);
            } else if (file->reads == fuse_reads::trickle) {
                trickles_.push_back(
                    {request.unique, file, in.offset, 1, seconds_now() + trickle_seconds});
            } else if (file->reads == fuse_reads::slow_first && answered_.insert(file).second) {
                trickles_.push_back(
                    {request.unique, file, in.offset, in.size, seconds_now() + trickle_seconds});
            } else if (file->reads == fuse_reads::slow_first) {
                answer_read(request.unique, *file, in.offset, in.size);
            } else if (file->reads == fuse_reads::hang_until_interrupted) {
                interruptible_.insert(request.unique);
            }
            break;
        }
        case FUSE_INTERRUPT: {
            // Sent when the reader is killed: the read it waits in ends.
            fuse_interrupt_in in;
            std::memcpy(&in, body, sizeof in);
            if (interruptible_.erase(in.unique) > 0) {
                reply(in.unique, EINTR, nullptr, 0);
            }
            break;
        }
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
            break;
        case FUSE_FLUSH:
        case FUSE_RELEASE:
            reply(request.unique, 0, nullptr, 0);
            break;
        default:
            reply(request.unique, ENOSYS, nullptr, 0);
            break;
        }
    }

    int fuse_;
    std::vector<fuse_file> files_;
    std::vector<trickling> trickles_;
    std::set<std::uint64_t> interruptible_;
    std::set<const fuse_file *> answered_; // slow_first files asked once already
};

// In the server: a mount namespace of its own, the mount in it. Returns the
// descriptor of /dev/fuse, or -1 with why set.
int mount_alone(const std::string &dir, std::string &why) {
    // Private, so that the mount does not reach the namespace of the test.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = std::string("cannot make a mount namespace: ") + std::strerror(errno);
        return -1;
    }
    const int fuse = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) {
        why = std::string("cannot open /dev/fuse: ") + std::strerror(errno);
        return -1;
    }
    const std::string options =
        "fd=" + std::to_string(fuse) + ",rootmode=40000,user_id=0,group_id=0,allow_other";
    if (mount("snag-test", dir.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        why = std::string("cannot mount a FUSE file system: ") + std::strerror(errno);
        return -1;
    }
    return fuse;
}

} // namespace

hanging_mount::hanging_mount(const std::string &dir, std::vector<fuse_file> files) : dir_(dir) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        why_not_ = std::string("cannot make a pipe: ") + std::strerror(errno);
        return;
    }
    server_ = fork();
    if (server_ == 0) {
        close(ready[0]);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        std::string why;
        const int fuse = mount_alone(dir, why);
        if (!why.empty() && write(ready[1], why.data(), why.size()) < 0) {
            _exit(1);
        }
        close(ready[1]);
        if (fuse < 0) {
            _exit(1);
        }
        server(fuse, std::move(files)).serve();
    }
    close(ready[1]);
    if (server_ < 0) {
        why_not_ = std::string("cannot start the server: ") + std::strerror(errno);
        close(ready[0]);
        return;
    }
    char text[256];
    for (ssize_t got; (got = read(ready[0], text, sizeof text)) != 0;) {
        if (got > 0) {
            why_not_.append(text, static_cast<std::size_t>(got));
        } else if (errno != EINTR) {
            why_not_ = "the server did not say whether it mounted";
            break;
        }
    }
    close(ready[0]);
    if (why_not_.empty()) {
        name_space_ =
            open(("/proc/" + std::to_string(server_) + "/ns/mnt").c_str(), O_RDONLY | O_CLOEXEC);
        if (name_space_ < 0) {
            why_not_ = std::string("cannot open the mount's namespace: ") + std::strerror(errno);
        }
    }
}

hanging_mount::~hanging_mount() {
    if (server_ > 0) {
        kill(server_, SIGKILL);
        waitpid(server_, nullptr, 0);
    }
    if (name_space_ >= 0) {
        close(name_space_);
    }
}

void hanging_mount::enter() const {
    if (setns(name_space_, CLONE_NEWNS) != 0) {
        _exit(126);
    }
}

} // namespace snag_code_test
