// SPDX-License-Identifier: MIT
// The section headers of a 64-bit ELF file of this machine's byte order, as
// the tests read them to check their fixtures and to damage copies.
#pragma once

#include <cstddef>
#include <elf.h>
#include <optional>
#include <string>

namespace snag_code_test {

Elf64_Ehdr elf_header_of(const std::string &elf);

// The offset in the file of the header of the section named name, if any.
// Reads files of at most 0xff00 sections.
std::optional<std::size_t> section_header_named(const std::string &elf, const char *name);

Elf64_Shdr section_header_at(const std::string &elf, std::size_t offset);

} // namespace snag_code_test
