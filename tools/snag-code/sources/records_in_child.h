// SPDX-License-Identifier: MIT
// The records of files read in child processes, the readers, so that a file
// whose reads never return (on a FUSE mount whose server hangs, or a hard
// network mount) cannot stop the answer: such a read ends only when its
// process is killed, if even then, not for a timer's signal.
//
// What the readers promise:
// - At most readers_at_once readers run at a time, and each reads file after
//   file as they are handed to it, so that a process that maps thousands of
//   files costs a few forks, not one per file.
// - A file may keep its reader waiting (asleep in an opening or a read of
//   it) file_wait_seconds in all, however it answers: one that never answers
//   and one that trickles a byte at a time are given up alike. A reader that
//   runs or is ready to run, however slowly on a busy machine, or that is
//   stopped, is waited for.
// - All the files together may keep their readers waiting
//   all_files_wait_seconds in all; then the files not read yet are not read.
// - A reader given up is killed, and reaped if it ends within a second; one
//   stuck where even SIGKILL waits is left behind, and a new reader reads
//   the files after its own.
// - When no reader can be started at all, reader_error says why, once.
#pragma once

#include "elf_records.h"
#include "tool_error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace snag_tools {

inline constexpr int file_wait_seconds = 5;
inline constexpr int all_files_wait_seconds = 60;
inline constexpr std::size_t readers_at_once = 4;

// No reader could be started (no socket or no process to be had) while
// none was running: the files not read yet cannot be.
class reader_error : public tool_error {
  public:
    using tool_error::tool_error;
};

enum class read_outcome {
    read,        // every record was handed on
    passed,      // the opener passed the file over
    not_elf,     // message: the not_elf_error's
    too_large,   // message: the records_too_large error's
    failed,      // message: why it could not be read, or that it was given up
    out_of_time, // not read: the files together kept their readers waiting too long
};

struct file_reading {
    read_outcome outcome = read_outcome::out_of_time;
    std::string message;
    std::uint64_t bytes = 0;     // for read: the bytes of its record sections
    std::uint64_t max_bytes = 0; // the bound on them that it was read with
};

struct files_to_read {
    std::vector<std::string> names; // as messages show them
    // Opens a file in its reader: its descriptor, or -1 for a file that is
    // not read at all (not a regular file). Throws read_error, which says why.
    std::function<int(std::size_t file)> open;
    record_bounds file_bounds = file_record_bounds;
    // The bytes of records of all the files together: a file is read with
    // what is left of it, or of file_bounds if that is less.
    std::uint64_t max_total_bytes = file_record_bounds.max_bytes;
};

// Reads every file, handing each record to `record` with its file's index
// as it comes (the records of one file in order, those of several files
// interleaved), and returns how each file's reading ended, in the order of
// the files. What `record` throws ends the reading and goes on to the caller.
std::vector<file_reading>
read_in_children(const files_to_read &files,
                 const std::function<void(std::size_t file, std::string_view record)> &record);

} // namespace snag_tools
