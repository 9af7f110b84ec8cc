// SPDX-License-Identifier: MIT
// One file's records read in a child process, so that a file whose reads
// never return (on a FUSE mount whose server hangs, or a hard network mount)
// costs a bounded wait: such a read ends only when its process is killed,
// not for a timer's signal, so the child is killed and the others go on.
#pragma once

#include "elf_records.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace snag_tools {

// How long one opening or one read of a file may take before the file is
// given up, when its reader has not run meanwhile either.
inline constexpr int read_wait_seconds = 5;

// Opens the file in the child: its descriptor, or -1 for a file that is not
// read at all (not a regular file). Throws read_error, which says why.
using file_opener = std::function<int()>;

enum class read_outcome {
    read,      // every record was handed on
    passed,    // the opener passed the file over
    not_elf,   // message: the not_elf_error's
    too_large, // message: the records_too_large error's
    failed,    // message: why it could not be read, naming the file
};

struct file_reading {
    read_outcome outcome;
    std::string message;
    std::uint64_t bytes = 0; // for read: the bytes of its record sections
};

// Opens and reads the file named `name` in a child, within the bounds,
// handing each record to `record` as it comes. A child that answers nothing
// for read_wait_seconds, and then does not run for two seconds more, is
// killed, and the file has failed. What `record`
// throws ends the reading and goes on to the caller.
file_reading read_in_child(const file_opener &open, const std::string &name,
                           const record_bounds &bounds,
                           const std::function<void(std::string_view)> &record);

} // namespace snag_tools
