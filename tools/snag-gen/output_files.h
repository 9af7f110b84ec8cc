// SPDX-License-Identifier: MIT
// Writes a set of files all or nothing.
#pragma once

#include "tool_error.h"

#include <optional>
#include <string>
#include <vector>

namespace snag_tools {

struct output_file {
    std::string path;
    std::string contents;
};

// snag-gen's status when an output could not be written.
constexpr int exit_not_written = 1;

// Why a file could not be written.
class output_error : public tool_error {
  public:
    explicit output_error(const std::string &what)
        : tool_error(what, form::after_program, exit_not_written) {}
};

// What is wrong when an output is the input or another output: the same
// path (through any directory names), or the same file by device and inode.
std::optional<std::string> clash_among(const std::string &input,
                                       const std::vector<output_file> &files);

// How a file is moved into place: std::rename, unless a test must see one
// fail.
using rename_function = int (*)(const char *from, const char *to);

// Checks that every target can be replaced, writes every file to a
// temporary file beside it, keeps a second name (a hard link, or a copy) for
// each earlier file, and only then renames each into place, so that no file
// is ever left half-written. When anything
// fails, output_error is thrown and every target is as it was: a replaced
// file is put back, a new one removed. A target that exists and is not a
// regular file, or a symbolic link to one, is refused before anything is
// written; through a link, the file it leads to is replaced and the link kept.
void write_files(const std::vector<output_file> &files, rename_function rename_file = std::rename);

} // namespace snag_tools
