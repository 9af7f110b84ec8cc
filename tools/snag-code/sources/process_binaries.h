// SPDX-License-Identifier: MIT
// The files that a running process has mapped, and how to open each as the
// process sees it: its executable and every shared object, even one
// replaced or deleted since, through /proc, where that is permitted.
#pragma once

#include "tool_error.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace snag_tools {

// A process that cannot be read at all, and why.
class process_error : public tool_error {
  public:
    using tool_error::tool_error;
};

// One file that the process maps, at its lowest address.
struct mapped_file {
    std::string range; // as /proc/PID/map_files names it: START-END in hexadecimal
    dev_t device;
    ino_t inode;
    std::string path; // as /proc/PID/maps shows it
};

// Every file mapped by the process, once each, in the order of the
// addresses where each is first mapped: the executable is usually first,
// then the shared objects and data files as the kernel placed them (the
// later ones usually lower), not in the order they were loaded. Throws
// process_error when its mappings cannot be read: no such process, or
// permission denied.
std::vector<mapped_file> files_of_process(pid_t pid);

// The mapped file, open for reading, or -1 for one that is not a regular
// file, which is never opened (that could act on a device) and holds no
// binary. Throws read_error that says why it cannot be opened: for a file
// replaced or deleted since it was mapped, that only /proc/PID/map_files
// could open it, which the kernel permits only to a user with
// CAP_SYS_ADMIN or CAP_CHECKPOINT_RESTORE.
int open_mapped_file(pid_t pid, const mapped_file &file);

} // namespace snag_tools
