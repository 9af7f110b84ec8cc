// SPDX-License-Identifier: MIT
// Descriptions taken from the records in binaries: files named on the
// command line, or every file that a running process has mapped.
#pragma once

#include "catalogue.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace snag_tools {

// Adds the tables recorded in the binary at path. Throws read_error when it
// cannot be opened, binary_error when it is no ELF file or a damaged one,
// description_file_error for a damaged record. A binary without records,
// or with records of a newer format, leaves a warning.
void add_binary(table_catalogue &catalogue, const std::string &path,
                std::vector<std::string> &warnings);

// Adds the tables recorded in the executable and the shared objects of a
// process, in the order it mapped them; mapped files that are not ELF are
// data, and passed over. Throws process_error when the process cannot be
// read, description_file_error for a damaged record; a file that cannot be
// read, or a process without records, leaves a warning.
void add_process(table_catalogue &catalogue, pid_t pid, std::vector<std::string> &warnings);

} // namespace snag_tools
