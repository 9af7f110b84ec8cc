// SPDX-License-Identifier: MIT
// A FUSE file system whose files answer everything but reads, or answer
// reads a byte at a time, slowly: as a mount whose server hangs, or a hard
// network mount whose server is gone, looks to a reader. It is mounted in a
// mount namespace of its own, which only the programs that the test starts
// into it see, and which goes with its last process however the test ends:
// no mount is left behind. Mounting takes root and /dev/fuse.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace snag_code_test {

enum class fuse_reads {
    hang,                   // never answered, even when the reader is killed
    hang_until_interrupted, // answered only by the end of the reader's wait
    trickle,                // one byte each, trickle_seconds after it was asked for
    slow_first,             // the first whole, trickle_seconds after it; the others at once
};

inline constexpr int trickle_seconds = 3;

struct fuse_file {
    std::string name;
    std::string contents; // its size, and for trickle what the bytes are
    fuse_reads reads;
};

class hanging_mount {
  public:
    // Mounts at dir, an empty directory, a file system holding the regular
    // files given.
    hanging_mount(const std::string &dir, std::vector<fuse_file> files);
    // Ends the server, which fails every read still waiting.
    ~hanging_mount();
    hanging_mount(const hanging_mount &) = delete;
    hanging_mount &operator=(const hanging_mount &) = delete;

    // Empty when mounted, else why not.
    const std::string &why_not() const { return why_not_; }
    std::string file(const std::string &name) const { return dir_ + "/" + name; }
    // Moves the calling process into the mount's namespace: for a child of
    // the test, after fork and before exec.
    void enter() const;

  private:
    std::string dir_;
    std::string why_not_;
    pid_t server_ = -1;
    int name_space_ = -1;
};

} // namespace snag_code_test
