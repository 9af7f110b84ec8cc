// SPDX-License-Identifier: MIT
// The section headers are read here, a bounded number at a time, and so is
// each name that is compared: left to libelf, the headers, the section
// names and every section read would be held whole, as large as a hostile
// file says they are. libelf translates the headers of either class and
// byte order into this machine's.
#include "elf_records.h"

#include "archive_members.h"
#include "embedded_record.h"
#include "shown.h"

#include <gelf.h>
#include <libelf.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace snag_tools {

const bool reads_binaries = true;

namespace {

constexpr std::size_t headers_per_read = 1024;
constexpr std::uint64_t names_per_read = 4096;
constexpr std::size_t bytes_per_read = std::size_t{1} << 20;

// The record section's name with its NUL, as the names section holds it.
const std::string_view wanted_name(record_section, std::strlen(record_section) + 1);

struct section {
    std::uint64_t name;
    std::uint64_t type;
    std::uint64_t offset;
    std::uint64_t size;
    std::uint64_t link;
};

// The file's headers in either class, as this machine holds them.
struct elf_class {
    unsigned char encoding;
    std::size_t file_header_size;
    std::size_t section_header_size;
    // Translates count headers of the file's form into sections.
    void (*sections)(const char *bytes, std::size_t count, unsigned char encoding, section *out);
};

struct file_header {
    std::uint64_t section_headers;
    std::uint64_t count;
    std::uint64_t entry_size;
    std::uint64_t names_index;
};

// Translates in place with libelf: from the file's byte order and layout.
template <typename T, Elf_Data *(*xlate)(Elf_Data *, const Elf_Data *, unsigned int)>
void translate(const char *bytes, std::size_t count, Elf_Type type, unsigned char encoding,
               T *out) {
    Elf_Data source{};
    source.d_buf = const_cast<char *>(bytes);
    source.d_type = type;
    source.d_size = count * sizeof(T);
    source.d_version = EV_CURRENT;
    Elf_Data target = source;
    target.d_buf = out;
    // It fails only for an unknown byte order, which is refused before.
    xlate(&target, &source, encoding);
}

template <typename Shdr, Elf_Data *(*xlate)(Elf_Data *, const Elf_Data *, unsigned int)>
void sections_of(const char *bytes, std::size_t count, unsigned char encoding, section *out) {
    std::vector<Shdr> headers(count);
    translate<Shdr, xlate>(bytes, count, ELF_T_SHDR, encoding, headers.data());
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = {headers[i].sh_name, headers[i].sh_type, headers[i].sh_offset, headers[i].sh_size,
                  headers[i].sh_link};
    }
}

const elf_class class_32{0, sizeof(Elf32_Ehdr), sizeof(Elf32_Shdr),
                         sections_of<Elf32_Shdr, elf32_xlatetom>};
const elf_class class_64{0, sizeof(Elf64_Ehdr), sizeof(Elf64_Shdr),
                         sections_of<Elf64_Shdr, elf64_xlatetom>};

template <typename Ehdr, Elf_Data *(*xlate)(Elf_Data *, const Elf_Data *, unsigned int)>
file_header header_of(const char *bytes, unsigned char encoding) {
    Ehdr header;
    translate<Ehdr, xlate>(bytes, 1, ELF_T_EHDR, encoding, &header);
    return {header.e_shoff, header.e_shnum, header.e_shentsize, header.e_shstrndx};
}

// The file open as fd, read in bounded pieces, each answered to the sink.
class file_pieces {
  public:
    file_pieces(int fd, const std::string &name, const record_sink &sink)
        : fd_(fd), name_(name), sink_(sink) {
        struct stat status {};
        if (fstat(fd_, &status) != 0) {
            throw binary_error(shown_file(name_) + ": " + std::strerror(errno));
        }
        size_ = static_cast<std::uint64_t>(status.st_size);
    }

    std::uint64_t size() const { return size_; }

    // Up to size bytes at offset, fewer at the file's end.
    std::size_t read_up_to(std::uint64_t offset, char *into, std::size_t size) const {
        std::size_t done = 0;
        while (done < size) {
            // In pieces, so that a slow file still answers between them.
            const ssize_t got = pread(fd_, into + done, std::min(size - done, bytes_per_read),
                                      static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                throw binary_error(shown_file(name_) + ": " + std::strerror(errno));
            }
            sink_.answered();
            if (got == 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

  private:
    int fd_;
    const std::string &name_;
    const record_sink &sink_;
    std::uint64_t size_ = 0;
};

// What the bounds count, over one file or all the members of an archive,
// which `name` names.
struct records_read {
    const std::string &name;
    const record_bounds &bounds;
    std::set<std::pair<std::uint64_t, std::uint64_t>> ranges{}; // in the file
    std::uint64_t bytes = 0;
};

// The part of a file that an ELF file takes: all of it, or a member of an
// archive.
struct file_part {
    std::uint64_t start;
    std::uint64_t size;
};

class elf_reader {
  public:
    elf_reader(const file_pieces &file, file_part part, const std::string &name,
               const std::function<void(std::string_view)> &record, records_read &counted)
        : file_(file), start_(part.start), size_(part.size), name_(name), record_(record),
          counted_(counted) {}

    void read() {
        char ident[EI_NIDENT] = {};
        const std::size_t got = read_up_to(0, ident, sizeof ident);
        if (got < SELFMAG || std::memcmp(ident, ELFMAG, SELFMAG) != 0) {
            throw not_elf_error(shown_file(name_) + ": not an ELF file");
        }
        if (got < sizeof ident) {
            fail("truncated ELF file: its header is cut short");
        }
        const elf_class form = class_of(ident);
        std::string bytes(form.file_header_size, '\0');
        if (read_up_to(0, bytes.data(), bytes.size()) != bytes.size()) {
            fail("truncated ELF file: its header is cut short");
        }
        const file_header header =
            form.file_header_size == sizeof(Elf64_Ehdr)
                ? header_of<Elf64_Ehdr, elf64_xlatetom>(bytes.data(), form.encoding)
                : header_of<Elf32_Ehdr, elf32_xlatetom>(bytes.data(), form.encoding);
        if (header.section_headers == 0) {
            return; // no sections, so no records
        }
        if (header.entry_size != form.section_header_size) {
            fail("damaged ELF header: section headers of " + std::to_string(header.entry_size) +
                 " bytes, not " + std::to_string(form.section_header_size));
        }
        read_sections(form, header);
    }

  private:
    [[noreturn]] void fail(const std::string &why) const {
        throw binary_error(shown_file(name_) + ": " + why);
    }

    elf_class class_of(const char *ident) const {
        elf_class form = ident[EI_CLASS] == ELFCLASS64   ? class_64
                         : ident[EI_CLASS] == ELFCLASS32 ? class_32
                                                         : fail_class(ident[EI_CLASS]);
        if (ident[EI_DATA] != ELFDATA2LSB && ident[EI_DATA] != ELFDATA2MSB) {
            fail("damaged ELF header: unknown byte order " +
                 std::to_string(static_cast<unsigned char>(ident[EI_DATA])));
        }
        form.encoding = static_cast<unsigned char>(ident[EI_DATA]);
        return form;
    }

    [[noreturn]] elf_class fail_class(char value) const {
        fail("damaged ELF header: unknown class " +
             std::to_string(static_cast<unsigned char>(value)));
    }

    // Up to size bytes at offset in the ELF file, fewer at its end: never
    // past it, into the archive's next member.
    std::size_t read_up_to(std::uint64_t offset, char *into, std::size_t size) const {
        if (offset >= size_) {
            return 0;
        }
        return file_.read_up_to(
            start_ + offset, into,
            static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset)));
    }

    // Whether [offset, offset + size) lies in the ELF file.
    bool in_file(std::uint64_t offset, std::uint64_t size) const {
        return offset <= size_ && size <= size_ - offset;
    }

    void read_headers(const elf_class &form, std::uint64_t offset, std::size_t count,
                      section *out) const {
        std::string bytes(count * form.section_header_size, '\0');
        if (read_up_to(offset, bytes.data(), bytes.size()) != bytes.size()) {
            fail("truncated ELF file: its section headers end past it");
        }
        form.sections(bytes.data(), count, form.encoding, out);
    }

    void read_sections(const elf_class &form, const file_header &header) {
        const std::uint64_t entry = form.section_header_size;
        if (!in_file(header.section_headers, entry)) {
            fail("truncated ELF file: its section headers end past it");
        }
        // With more sections than the file header's fields hold, the first
        // section header holds the count and the names' index.
        section first{};
        read_headers(form, header.section_headers, 1, &first);
        const std::uint64_t count = header.count != 0 ? header.count : first.size;
        const std::uint64_t names_index =
            header.names_index != SHN_XINDEX ? header.names_index : first.link;
        if (count == 0) {
            return;
        }
        if (count > size_ / entry || !in_file(header.section_headers, count * entry)) {
            fail("truncated ELF file: its section headers end past it");
        }
        if (names_index == SHN_UNDEF || names_index >= count) {
            fail("damaged ELF file: the index of its section names is out of range");
        }
        read_headers(form, header.section_headers + names_index * entry, 1, &names_);
        if (names_.type != SHT_STRTAB || !in_file(names_.offset, names_.size)) {
            fail("damaged section names");
        }
        std::vector<section> headers;
        for (std::uint64_t i = 1; i < count; i += headers.size()) {
            headers.resize(
                static_cast<std::size_t>(std::min<std::uint64_t>(headers_per_read, count - i)));
            read_headers(form, header.section_headers + i * entry, headers.size(), headers.data());
            for (const section &one : headers) {
                if (is_record_section(one)) {
                    read_record_section(one);
                }
            }
        }
    }

    bool is_record_section(const section &one) {
        if (one.name >= names_.size) {
            fail("damaged section names");
        }
        // A separate debug file keeps the section's header without its bytes.
        if (one.type == SHT_NOBITS || names_.size - one.name < wanted_name.size()) {
            return false;
        }
        if (one.name < window_start_ ||
            one.name + wanted_name.size() > window_start_ + window_.size()) {
            window_start_ = one.name;
            window_.resize(
                static_cast<std::size_t>(std::min(names_per_read, names_.size - window_start_)));
            if (read_up_to(names_.offset + window_start_, window_.data(), window_.size()) !=
                window_.size()) {
                fail("truncated ELF file: its section names end past it");
            }
        }
        return std::string_view(window_).substr(static_cast<std::size_t>(one.name - window_start_),
                                                wanted_name.size()) == wanted_name;
    }

    void read_record_section(const section &one) {
        if (!in_file(one.offset, one.size)) {
            fail(std::string("truncated ELF file: its section ") + record_section +
                 " ends past it");
        }
        if (one.size == 0 || !counted_.ranges.emplace(start_ + one.offset, one.size).second) {
            return;
        }
        const record_bounds &bounds = counted_.bounds;
        if (counted_.ranges.size() > bounds.max_sections) {
            throw records_too_large(shown_file(counted_.name) + ": more than " +
                                    std::to_string(bounds.max_sections) + " sections " +
                                    record_section);
        }
        if (one.size > bounds.max_bytes - counted_.bytes) {
            throw records_too_large(shown_file(counted_.name) +
                                    ": its table descriptions take more than " +
                                    std::to_string(bounds.max_bytes) + " bytes");
        }
        counted_.bytes += one.size;
        std::string bytes(static_cast<std::size_t>(one.size), '\0');
        if (read_up_to(one.offset, bytes.data(), bytes.size()) != bytes.size()) {
            fail(std::string("truncated ELF file: its section ") + record_section +
                 " ends past it");
        }
        for (const std::string_view record : records_in_section(bytes)) {
            record_(record);
        }
    }

    const file_pieces &file_;
    std::uint64_t start_;
    std::uint64_t size_;
    const std::string &name_;
    const std::function<void(std::string_view)> &record_;
    records_read &counted_;
    section names_{};
    std::string window_; // of the section names, from window_start_
    std::uint64_t window_start_ = 0;
};

// Reads the records of every ELF member of the archive, each announced by
// its mark before its first record; other members are passed over.
void read_members(const file_pieces &file, const std::string &name, const record_sink &sink,
                  records_read &counted) {
    const archive_read read = [&file](std::uint64_t offset, char *into, std::size_t size) {
        return file.read_up_to(offset, into, size);
    };
    for_each_member(read, file.size(), name, [&](const archive_member &member) {
        const std::string named = member_name(name, member.name);
        bool marked = false;
        const std::function<void(std::string_view)> record = [&](std::string_view one) {
            if (!marked) {
                sink.record(std::string(1, member_mark) + named);
                marked = true;
            }
            sink.record(one);
        };
        try {
            elf_reader(file, {member.offset, member.size}, named, record, counted).read();
        } catch (const not_elf_error &) {
            // Archives hold other files too: an index, data, bitcode.
        }
    });
}

} // namespace

std::uint64_t read_records(int fd, const std::string &name, const record_sink &sink,
                           const record_bounds &bounds) {
    if (elf_version(EV_CURRENT) == EV_NONE) {
        throw binary_error(shown_file(name) + ": libelf is too old");
    }
    const file_pieces file(fd, name, sink);
    records_read counted{name, bounds};
    char start[archive_magic.size()] = {};
    if (starts_archive({start, file.read_up_to(0, start, sizeof start)})) {
        read_members(file, name, sink, counted);
    } else {
        elf_reader(file, {0, file.size()}, name, sink.record, counted).read();
    }
    return counted.bytes;
}

} // namespace snag_tools
