// SPDX-License-Identifier: MIT
#include "elf_sections.h"

#include <cstring>
#include <stdexcept>

namespace snag_code_test {

namespace {

// Looks up section headers in an ELF image held in a string, copying each structure out after a
// bounds check that throws std::out_of_range. The lookup by name goes from the file header to the
// section name table, then scans the headers in order and gives the first match.
template <typename Header>
Header read_at(const std::string &elf, std::size_t offset) {
    // Testing offset first keeps the unsigned subtraction from wrapping.
    if (offset > elf.size() || elf.size() - offset < sizeof(Header)) {
        throw std::out_of_range("ELF header past the file's end");
    }
    Header header;
    std::memcpy(&header, elf.data() + offset, sizeof header);
    return header;
}

} // namespace

Elf64_Ehdr elf_header_of(const std::string &elf) {
    return read_at<Elf64_Ehdr>(elf, 0);
}

Elf64_Shdr section_header_at(const std::string &elf, std::size_t offset) {
    return read_at<Elf64_Shdr>(elf, offset);
}

std::optional<std::size_t> section_header_named(const std::string &elf, const char *name) {
    const Elf64_Ehdr file = elf_header_of(elf);
    const auto header_offset = [&](std::size_t i) { return file.e_shoff + i * sizeof(Elf64_Shdr); };
    const Elf64_Shdr names = section_header_at(elf, header_offset(file.e_shstrndx));
    // The NUL is part of the match, so ".text" does not find ".text.hot".
    const std::string wanted = std::string(name) + '\0';
    for (std::size_t i = 0; i < file.e_shnum; ++i) {
        const Elf64_Shdr section = section_header_at(elf, header_offset(i));
        const std::size_t at = names.sh_offset + section.sh_name;
        // compare() throws when at is past the end, hence the test before it.
        if (at < elf.size() && elf.compare(at, wanted.size(), wanted) == 0) {
            return header_offset(i);
        }
    }
    return std::nullopt;
}

} // namespace snag_code_test
