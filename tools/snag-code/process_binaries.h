// SPDX-License-Identifier: MIT
// The files that a running process has mapped, opened as the process sees
// them: its executable and every shared object, even one replaced or
// deleted since, through /proc.
#pragma once

#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

namespace snag_tools {

// A process that cannot be read at all, and why.
class process_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One mapped file, open for reading; closed with the object.
class mapped_file {
  public:
    mapped_file(std::string name, int fd) : name_(std::move(name)), fd_(fd) {}
    ~mapped_file();
    mapped_file(mapped_file &&other) noexcept;
    mapped_file(const mapped_file &) = delete;
    mapped_file &operator=(const mapped_file &) = delete;
    mapped_file &operator=(mapped_file &&) = delete;

    // The path that the process mapped, as /proc/PID/maps shows it.
    const std::string &name() const { return name_; }
    int fd() const { return fd_; }

  private:
    std::string name_;
    int fd_;
};

struct process_files {
    std::vector<mapped_file> files;    // in the order of their first mapping
    std::vector<std::string> warnings; // files that could not be opened, and why
};

// Every file mapped by the process, once each. Throws process_error when
// its mappings cannot be read: no such process, or permission denied.
process_files files_of_process(pid_t pid);

} // namespace snag_tools
