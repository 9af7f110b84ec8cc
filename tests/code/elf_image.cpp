// SPDX-License-Identifier: MIT
#include "elf_image.h"

#include <elf.h>

namespace snag_test {

namespace {

// Appends fields in the file's byte order and class.
class elf_writer {
  public:
    explicit elf_writer(const elf_layout &layout) : layout_(layout) {}

    void field(std::uint64_t value, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            // For big-endian files the top byte goes first: a 4-byte value is shifted by 24, 16,
            // 8, then 0, and by 0, 8, 16, then 24 for little-endian. Bits above size bytes are
            // dropped.
            const std::size_t shift = 8 * (layout_.big_endian ? size - 1 - i : i);
            bytes_ += static_cast<char>((value >> shift) & 0xFF);
        }
    }
    // A field that is 32 bits wide in ELF32 files and 64 in ELF64 ones.
    void word(std::uint64_t value) { field(value, layout_.is64 ? 8 : 4); }

    std::string bytes_;

  private:
    // Held by reference, so the layout must outlive the writer.
    const elf_layout &layout_;
};

struct header_fields {
    std::uint64_t name, type, offset, size, link;
};

// Both classes keep these fields in the same order and differ only in the width of the word()
// ones, so one sequence gives 40 bytes in ELF32 and 64 in ELF64, which is the entry size the file
// header states.
void section_header(elf_writer &out, const header_fields &fields) {
    out.field(fields.name, 4);
    out.field(fields.type, 4);
    out.word(0); // flags
    out.word(0); // address
    out.word(fields.offset);
    out.word(fields.size);
    out.field(fields.link, 4);
    out.field(0, 4); // info
    out.word(1);     // alignment
    out.word(0);     // entry size
}

} // namespace

std::string elf_image(const std::vector<elf_section> &sections, const elf_layout &layout) {
    const std::size_t header_size = layout.is64 ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr);
    const std::size_t entry_size = layout.is64 ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr);
    std::string body;
    // The leading NUL makes offset 0 the empty name, which the null headers use.
    std::string names(1, '\0');
    std::vector<header_fields> headers;
    for (const elf_section &section : sections) {
        // Taken before the name is appended: the first section gets 1, and if it is ".text", the
        // next gets 7.
        const std::uint64_t name = names.size();
        names += section.name + '\0';
        if (section.at_range) {
            headers.push_back({name, section.type, section.offset, section.size, 0});
        } else {
            // The body follows the file header directly, so the offset must be taken before this
            // section's bytes join it; the first one in ELF64 lands at 64.
            headers.push_back(
                {name, section.type, header_size + body.size(), section.bytes.size(), 0});
            body += section.bytes;
        }
    }
    const std::uint64_t names_name = names.size();
    names += ".shstrtab";
    names += '\0';
    const std::uint64_t names_offset = header_size + body.size();
    body += names;
    const std::uint64_t section_headers = header_size + body.size();
    const std::uint64_t names_index = 1 + layout.empty_sections;
    // Must match the headers written below: two sections with a default layout give names_index 1
    // and count 4.
    const std::uint64_t count =
        names_index + 1 + sections.size() + (sections.empty() ? 0 : layout.copies_of_last);
    // e_shnum has 16 bits, and values from SHN_LORESERVE up are reserved. The count then moves to
    // the first header's size, and the names' index to its link.
    const bool extended = count >= SHN_LORESERVE;

    elf_writer out(layout);
    out.bytes_ = std::string(ELFMAG, SELFMAG);
    out.bytes_ += static_cast<char>(layout.is64 ? ELFCLASS64 : ELFCLASS32);
    out.bytes_ += static_cast<char>(layout.big_endian ? ELFDATA2MSB : ELFDATA2LSB);
    out.bytes_ += static_cast<char>(EV_CURRENT);
    out.bytes_.resize(EI_NIDENT, '\0');
    out.field(ET_REL, 2);
    out.field(layout.big_endian ? EM_AARCH64 : EM_X86_64, 2);
    out.field(EV_CURRENT, 4);
    out.word(0); // entry
    out.word(0); // program headers
    out.word(section_headers);
    out.field(0, 4); // flags
    out.field(header_size, 2);
    out.field(0, 2); // program header size
    out.field(0, 2); // program headers
    out.field(entry_size, 2);
    out.field(extended ? 0 : count, 2);
    out.field(extended ? SHN_XINDEX : names_index, 2);
    // The offsets computed above hold only because the fields written so far add up to exactly
    // header_size.
    out.bytes_ += body;

    section_header(out, {0, SHT_NULL, 0, extended ? count : 0, extended ? names_index : 0});
    for (std::size_t i = 0; i < layout.empty_sections; ++i) {
        section_header(out, {0, SHT_NULL, 0, 0, 0});
    }
    section_header(out, {names_name, SHT_STRTAB, names_offset, names.size(), 0});
    for (const header_fields &fields : headers) {
        section_header(out, fields);
    }
    // back() on an empty vector is undefined, and count leaves the copies out in that case too.
    for (std::size_t i = 0; !headers.empty() && i < layout.copies_of_last; ++i) {
        section_header(out, headers.back());
    }
    return out.bytes_;
}

} // namespace snag_test
