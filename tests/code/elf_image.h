// SPDX-License-Identifier: MIT
// Small ELF files made byte by byte, of either class and byte order, with
// the sections a test needs, so that a test can give snag-code headers that
// no linker writes: many headers over one range, a section in a sparse
// file's hole, extended section numbering.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace snag_test {

struct elf_section {
    std::string name;
    std::string bytes;      // laid out in the file after the file header
    std::uint32_t type = 1; // SHT_PROGBITS
    // Set for a section whose header names a range of its own, which need
    // not lie in what is written: bytes are then not written.
    bool at_range = false;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

struct elf_layout {
    bool is64 = true;
    bool big_endian = false;
    // Headers of SHT_NULL sections before the named ones, to reach
    // extended numbering (e_shnum 0, the count in the first header).
    std::size_t empty_sections = 0;
    // Copies of the last section's header after it, naming its range too.
    std::size_t copies_of_last = 0;
};

// The file: its header, the sections' bytes, the section names, then the
// section headers: the null one, the empty ones, the names', the sections'.
std::string elf_image(const std::vector<elf_section> &sections, const elf_layout &layout = {});

} // namespace snag_test
