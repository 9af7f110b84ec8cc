// SPDX-License-Identifier: MIT
// The server speaks the kernel's FUSE protocol on /dev/fuse itself, in a
// child process, so that nothing of the test can wait on its own mount.
#include "hanging_mount.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/fuse.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace snag_code_test {

namespace {

// Mounts a FUSE file system whose one file can be looked up and opened, while a read of it never
// gets an answer. The constructor opens the device, mounts it and forks; the child loops in serve
// and sends its answers through reply. A step that fails leaves its reason in why_not_. The
// destructor ends the server before it detaches the mount.
constexpr std::uint64_t file_node = 2;

// The root is a directory of size 0; another node gets the read-only file's attributes. Blocks are
// rounded up to 512 bytes: a size of 513 gives 2.
fuse_attr attributes(std::uint64_t node, std::uint64_t size) {
    fuse_attr attr{};
    attr.ino = node;
    attr.nlink = node == FUSE_ROOT_ID ? 2 : 1;
    attr.mode = node == FUSE_ROOT_ID ? S_IFDIR | 0755 : S_IFREG | 0444;
    attr.size = node == FUSE_ROOT_ID ? 0 : size;
    attr.blocks = (attr.size + 511) / 512;
    attr.blksize = 4096;
    return attr;
}

void reply(int fuse, const fuse_in_header &request, int error, const void *body, std::size_t size) {
    fuse_out_header header{};
    header.len = static_cast<std::uint32_t>(sizeof header + size);
    header.error = -error;
    header.unique = request.unique;
    // Header and body go out in one writev, because the kernel takes each reply as a single write.
    iovec parts[2] = {{&header, sizeof header}, {const_cast<void *>(body), size}};
    // A reply fails only once the mount is gone, when the next read ends the server.
    if (writev(fuse, parts, size > 0 ? 2 : 1) < 0) {
        return;
    }
}

[[noreturn]] void serve(int fuse, std::uint64_t size) {
    // Room for the largest write announced in the FUSE_INIT reply, 65536 bytes, and its headers;
    // the kernel refuses reads into a buffer that is too small.
    std::vector<char> buffer(FUSE_MIN_READ_BUFFER + 65536);
    for (;;) {
        const ssize_t got = read(fuse, buffer.data(), buffer.size());
        if (got < 0 && (errno == EINTR || errno == ENOENT)) {
            continue;
        }
        // The cast keeps the comparison signed, so that -1 counts as too short. _exit skips the
        // exit handlers and stdio buffers inherited from the test process.
        if (got < static_cast<ssize_t>(sizeof(fuse_in_header))) {
            _exit(0);
        }
        fuse_in_header request;
        std::memcpy(&request, buffer.data(), sizeof request);
        const char *body = buffer.data() + sizeof request;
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
            reply(fuse, request, 0, &out, sizeof out);
            break;
        }
        case FUSE_LOOKUP: {
            if (request.nodeid != FUSE_ROOT_ID || std::strcmp(body, "file") != 0) {
                reply(fuse, request, ENOENT, nullptr, 0);
                break;
            }
            fuse_entry_out out{};
            out.nodeid = file_node;
            out.generation = 1;
            out.entry_valid = out.attr_valid = 3600;
            out.attr = attributes(file_node, size);
            reply(fuse, request, 0, &out, sizeof out);
            break;
        }
        case FUSE_GETATTR: {
            fuse_attr_out out{};
            out.attr_valid = 3600;
            out.attr = attributes(request.nodeid, size);
            reply(fuse, request, 0, &out, sizeof out);
            break;
        }
        case FUSE_OPEN: {
            fuse_open_out out{};
            out.fh = 1;
            reply(fuse, request, 0, &out, sizeof out);
            break;
        }
        // The two forgets take no reply by protocol. An interrupt is dropped, so the read it
        // refers to stays pending.
        case FUSE_READ: // never answered
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
        case FUSE_INTERRUPT:
            break;
        // These are answered, or closing the file could hang as well.
        case FUSE_FLUSH:
        case FUSE_RELEASE:
            reply(fuse, request, 0, nullptr, 0);
            break;
        default:
            reply(fuse, request, ENOSYS, nullptr, 0);
            break;
        }
    }
}

} // namespace

hanging_mount::hanging_mount(const std::string &dir, std::uint64_t size) : dir_(dir) {
    const int fuse = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) {
        why_not_ = std::string("cannot open /dev/fuse: ") + std::strerror(errno);
        return;
    }
    const std::string options =
        "fd=" + std::to_string(fuse) + ",rootmode=40000,user_id=0,group_id=0,allow_other";
    if (mount("snag-test", dir.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        why_not_ = std::string("cannot mount a FUSE file system: ") + std::strerror(errno);
        close(fuse);
        return;
    }
    mounted_ = true;
    server_ = fork();
    // serve does not return, so the child never runs the parent's code below.
    if (server_ == 0) {
        serve(fuse, size);
    }
    // The server holds the only descriptor, so that its end ends the mount's
    // connection.
    close(fuse);
    if (server_ < 0) {
        why_not_ = std::string("cannot start the server: ") + std::strerror(errno);
    }
}

hanging_mount::~hanging_mount() {
    // Keeps the -1 of a failed fork from kill, which would signal every process it may.
    if (server_ > 0) {
        kill(server_, SIGKILL);
        waitpid(server_, nullptr, 0);
    }
    if (mounted_) {
        // MNT_DETACH works even while the mount is in use.
        umount2(dir_.c_str(), MNT_DETACH);
    }
}

} // namespace snag_code_test
