// SPDX-License-Identifier: MIT
// The records of table descriptions in an ELF executable, shared object or
// object file, of either byte order and any machine.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace snag_tools {

// Why a binary could not be read, beginning with the binary's name.
class binary_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A file that is not ELF at all, which a process may map as data.
class not_elf_error : public binary_error {
  public:
    using binary_error::binary_error;
};

// Whether this snag-code was built with an ELF reader.
extern const bool reads_binaries;

// The records of the binary open as fd, in the order of its sections;
// `name` is the binary as messages show it. Throws not_elf_error, or
// binary_error for an ELF file that is truncated or damaged.
std::vector<std::string> description_records(int fd, const std::string &name);

// The same for a binary's bytes, read whole.
std::vector<std::string> description_records_in_image(std::string image, const std::string &name);

} // namespace snag_tools
