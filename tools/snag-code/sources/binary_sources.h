// SPDX-License-Identifier: MIT
// Descriptions taken from the records in binaries: files named on the
// command line, or every file that a running process has mapped. The files
// are read in a few child processes (see records_in_child.h), each opening
// and closing one file at a time; records are parsed as they come, and the
// tables join the catalogue in the order of the files once all are read.
#pragma once

#include "catalogue.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace snag_tools {

// The most bytes of records read from all the files of one process: four
// files at the bound of one.
inline constexpr std::uint64_t max_process_record_bytes = std::uint64_t{64} << 20;

// Adds the tables recorded in the binary at path. Throws binary_error when
// it cannot be opened or read, or is no ELF file or a damaged one,
// description_file_error for a damaged record, reader_error when it cannot
// start the process that reads it. A binary without records, or with
// records of a newer format, leaves a warning.
void add_binary(table_catalogue &catalogue, const std::string &path,
                std::vector<std::string> &warnings);

// Adds the tables recorded in the executable and the shared objects of a
// process, file by file in the order of their addresses (files_of_process);
// mapped files that are not ELF are data, and passed over. Throws
// process_error when the process cannot be read, reader_error when no
// process to read its files can be started. A file that cannot be
// read, is damaged, holds a damaged record or passes a bound leaves a
// warning and adds nothing; so does a process without records.
void add_process(table_catalogue &catalogue, pid_t pid, std::vector<std::string> &warnings);

} // namespace snag_tools
