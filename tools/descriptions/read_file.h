// SPDX-License-Identifier: MIT
// Whole files read into memory, for descriptions.
#pragma once

#include <stdexcept>
#include <string>

namespace snag_tools {

// Why a file could not be read: "cannot read PATH: REASON", the path shown
// as diagnostics show input.
class read_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The file's bytes; a directory, or anything else that read() refuses, is a
// read_error with the system's reason.
std::string read_file(const std::string &path);

} // namespace snag_tools
