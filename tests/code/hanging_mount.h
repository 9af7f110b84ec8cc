// SPDX-License-Identifier: MIT
// A FUSE file system whose one file answers everything but reads: as a
// mount whose server hangs, or a hard network mount whose server is gone,
// looks to a reader. Mounting takes root and /dev/fuse.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace snag_code_test {

class hanging_mount {
  public:
    // Mounts at dir, an empty folder, a file system holding the regular
    // file "file" of size bytes.
    hanging_mount(const std::string &dir, std::uint64_t size);
    // Ends the server, which fails every read still waiting, and unmounts.
    ~hanging_mount();
    hanging_mount(const hanging_mount &) = delete;
    hanging_mount &operator=(const hanging_mount &) = delete;

    // Empty when mounted, else why not.
    const std::string &why_not() const { return why_not_; }
    std::string file() const { return dir_ + "/file"; }

  private:
    std::string dir_;
    std::string why_not_;
    pid_t server_ = -1;
    bool mounted_ = false;
};

} // namespace snag_code_test
