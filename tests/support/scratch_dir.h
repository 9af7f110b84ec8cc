// SPDX-License-Identifier: MIT
// Files for the tests of the tools: a fresh directory that goes away with
// everything in it, and whole files read and written.
#pragma once

#include <filesystem>
#include <string>

namespace snag_test {

// A new, empty directory in the temporary directory (TMPDIR, or /tmp), removed with
// its contents when this goes out of scope.
class scratch_dir {
  public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir &) = delete;
    scratch_dir &operator=(const scratch_dir &) = delete;

    const std::filesystem::path &path() const { return path_; }
    // The path of name in the directory, as a string for the tools' arguments.
    std::string file(const std::string &name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// The whole file, byte for byte; empty when it cannot be read.
std::string contents_of(const std::filesystem::path &path);

// Makes path hold exactly contents.
void write_file(const std::filesystem::path &path, const std::string &contents);

} // namespace snag_test
