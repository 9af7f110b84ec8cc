// SPDX-License-Identifier: MIT
// Whole files read into memory, for descriptions.
#pragma once

#include "tool_error.h"

#include <cstddef>
#include <limits>
#include <string>

namespace snag_tools {

// Why a file could not be read: "cannot read PATH: REASON", the path shown
// as diagnostics show input.
class read_error : public tool_error {
  public:
    explicit read_error(const std::string &what) : tool_error(what) {}
};

// The most bytes a description may have: a table of 256 entries with
// messages of the longest length is about 1 MB.
extern const std::size_t max_description_size;

// The regular file at path, open for reading; closed by the caller. Anything
// that is not a regular file is refused as read_file refuses it.
int open_regular_file(const std::string &path);

// The bytes of the regular file at path, at most max_size of them. Anything
// that is not a regular file (a directory, a FIFO, a device, a socket) is
// refused without blocking and without reading from it, and so is a larger
// file, without reading past max_size; each is a read_error.
std::string read_file(const std::string &path,
                      std::size_t max_size = std::numeric_limits<std::size_t>::max());

// read_file for a description, bounded by max_description_size.
std::string read_description(const std::string &path);

} // namespace snag_tools
