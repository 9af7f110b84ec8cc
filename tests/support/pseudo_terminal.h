// SPDX-License-Identifier: MIT
// A pseudo-terminal for a child process, as its controlling terminal (what
// it writes to "/dev/tty") or opened from device() as any descriptor of its
// own; what the child writes there is read back on the controller's side.
#pragma once

#include "read_all.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace snag_test {

class pseudo_terminal {
  public:
    pseudo_terminal() : controller_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        if (controller_ < 0 || grantpt(controller_) != 0 || unlockpt(controller_) != 0 ||
            ptsname_r(controller_, device_, sizeof device_) != 0) {
            device_[0] = '\0';
        }
    }
    ~pseudo_terminal() {
        if (controller_ >= 0) {
            close(controller_);
        }
    }
    pseudo_terminal(const pseudo_terminal &) = delete;
    pseudo_terminal &operator=(const pseudo_terminal &) = delete;

    bool usable() const { return device_[0] != '\0'; }
    const char *device() const { return device_; }
    // The controller's side, to read what the child writes as it writes it.
    int controller() const { return controller_; }

    // For a child_options::before_exec hook (async-signal-safe): starts a new
    // session whose controlling terminal is this one. The child keeps no
    // descriptor of it open, so "/dev/tty" is its only way to the terminal.
    void become_controlling_terminal() const {
        if (setsid() < 0) {
            _exit(125);
        }
        const int fd = open(device_, O_RDWR);
        if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0) {
            _exit(126);
        }
        close(fd);
    }

    // Everything written to the terminal, as the terminal passed it on (with
    // its output processing, e.g. "\r\n" for "\n"), once every process that
    // had it open has closed it. Gives up after `patience` milliseconds
    // without news, in case the terminal was never opened.
    std::string read_until_hangup(int patience = 10000) const {
        // EIO ends it: no process has the terminal open any more.
        return read_at_least(controller_, SIZE_MAX, patience);
    }

  private:
    int controller_;
    char device_[64];
};

} // namespace snag_test
