// SPDX-License-Identifier: MIT
// Through libelf, which reads either byte order for any machine; the records
// are bytes, so the sections are read raw.
#include "elf_records.h"

#include "embedded_record.h"
#include "shown.h"

#include <gelf.h>
#include <libelf.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace snag_tools {

// A const at namespace scope would be private to this file, but the extern declaration in the
// header comes first and gives it external linkage.
const bool reads_binaries = true;

namespace {

[[noreturn]] void fail(const std::string &name, const char *what) {
    throw binary_error(shown(name) + ": " + what + ": " + elf_errmsg(-1));
}

// Ends the descriptor's use however reading ends.
class elf_handle {
  public:
    explicit elf_handle(Elf *elf) : elf_(elf) {}
    ~elf_handle() { elf_end(elf_); }
    elf_handle(const elf_handle &) = delete;
    elf_handle &operator=(const elf_handle &) = delete;
    Elf *get() const { return elf_; }

  private:
    Elf *elf_;
};

// libelf reads the section headers of a truncated file as none at all. With
// more sections than e_shnum holds, it is 0, and the first header holds the
// count.
void check_section_headers_fit(Elf *elf, std::uint64_t file_size, const std::string &name) {
    GElf_Ehdr header;
    if (gelf_getehdr(elf, &header) == nullptr) {
        fail(name, "damaged ELF header");
    }
    const std::uint64_t count = header.e_shnum != 0 ? header.e_shnum : 1;
    const std::uint64_t end = header.e_shoff + count * header.e_shentsize;
    if (header.e_shoff != 0 && (end < header.e_shoff || end > file_size)) {
        throw binary_error(shown(name) + ": truncated ELF file: its section headers end past it");
    }
}

// What libelf takes for an ELF file: its first bytes and its size.
struct image_facts {
    bool begins_as_elf;
    std::uint64_t size;
};

bool begins_as_elf(std::string_view start) {
    return start.substr(0, SELFMAG) == std::string_view(ELFMAG, SELFMAG);
}

std::vector<std::string> records_of(Elf *opened, image_facts facts, const std::string &name) {
    const elf_handle elf(opened);
    if (elf.get() == nullptr || elf_kind(elf.get()) != ELF_K_ELF) {
        if (facts.begins_as_elf) {
            throw binary_error(shown(name) + ": truncated ELF file: its header is cut short");
        }
        if (elf.get() == nullptr) {
            fail(name, "cannot read it");
        }
        throw not_elf_error(shown(name) + ": not an ELF file");
    }
    check_section_headers_fit(elf.get(), facts.size, name);
    std::size_t names_index = 0;
    if (elf_getshdrstrndx(elf.get(), &names_index) != 0) {
        fail(name, "damaged ELF file");
    }
    std::vector<std::string> records;
    for (Elf_Scn *section = elf_nextscn(elf.get(), nullptr); section != nullptr;
         section = elf_nextscn(elf.get(), section)) {
        GElf_Shdr header;
        if (gelf_getshdr(section, &header) == nullptr) {
            fail(name, "damaged section header");
        }
        const char *section_name = elf_strptr(elf.get(), names_index, header.sh_name);
        if (section_name == nullptr) {
            fail(name, "damaged section names");
        }
        // A separate debug file keeps the section's header without its bytes.
        if (std::strcmp(section_name, record_section) != 0 || header.sh_type == SHT_NOBITS) {
            continue;
        }
        std::string bytes;
        for (Elf_Data *data = elf_rawdata(section, nullptr); data != nullptr;
             data = elf_rawdata(section, data)) {
            if (data->d_buf != nullptr) {
                bytes.append(static_cast<const char *>(data->d_buf), data->d_size);
            }
        }
        if (bytes.size() != header.sh_size) {
            throw binary_error(shown(name) + ": truncated ELF file: its section " + record_section +
                               " ends past it");
        }
        for (const std::string_view record : records_in_section(bytes)) {
            records.emplace_back(record);
        }
    }
    return records;
}

void start_libelf(const std::string &name) {
    if (elf_version(EV_CURRENT) == EV_NONE) {
        fail(name, "libelf is too old");
    }
}

} // namespace

std::vector<std::string> description_records(int fd, const std::string &name) {
    start_libelf(name);
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        throw binary_error(shown(name) + ": " + std::strerror(errno));
    }
    char start[SELFMAG] = {};
    const ssize_t got = pread(fd, start, sizeof start, 0);
    const image_facts facts{got > 0 && begins_as_elf({start, static_cast<std::size_t>(got)}),
                            static_cast<std::uint64_t>(status.st_size)};
    return records_of(elf_begin(fd, ELF_C_READ, nullptr), facts, name);
}

std::vector<std::string> description_records_in_image(std::string image, const std::string &name) {
    start_libelf(name);
    // ELF_C_READ never writes through the pointer that elf_memory takes.
    return records_of(elf_memory(image.data(), image.size()), {begins_as_elf(image), image.size()},
                      name);
}

} // namespace snag_tools
