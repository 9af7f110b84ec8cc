// SPDX-License-Identifier: MIT
// The records of table descriptions in an ELF executable, shared object or
// object file, of either byte order and any machine, or in the ELF members
// of an archive (a static library), read through the file's descriptor in
// bounded pieces: what is held in memory at once never grows with what the
// file's headers claim.
#pragma once

#include "tool_error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace snag_tools {

// Why a binary could not be read, beginning with the binary's name.
class binary_error : public tool_error {
  public:
    explicit binary_error(const std::string &what) : tool_error(what) {}
};

// A file that is not ELF at all, which a process may map as data.
class not_elf_error : public binary_error {
  public:
    using binary_error::binary_error;
};

// A file whose records pass the bound on their bytes given to the reader.
class records_too_large : public binary_error {
  public:
    using binary_error::binary_error;
};

// Whether this snag-code was built with an ELF reader.
extern const bool reads_binaries;

// What is read of one file at most: the bytes of its sections named
// snag_descriptions (a range of the file that several section headers name
// counts once, and is read once), in at most max_sections distinct ranges.
// The members of an archive count together, as the one file that links
// them all would.
struct record_bounds {
    std::uint64_t max_bytes;
    std::size_t max_sections;
};

// 16 MiB, as for a description file, in at most 4096 sections: far more
// than any binary holds, which is one section per object file linked.
inline constexpr record_bounds file_record_bounds{std::uint64_t{16} << 20, 4096};

// Receives what reading finds as it is read: each record, a run of bytes
// without NUL, in the order of the sections, and a call after each read from
// the file, which says that the file still answers. In an archive, the
// records of each member follow a mark that names it (see marked_member).
struct record_sink {
    std::function<void(std::string_view record)> record;
    std::function<void()> answered = [] {};
};

// A mark is a NUL and the member as messages name it, lib.a(member.o): no
// record holds a NUL, so a mark goes wherever records go, as one.
inline constexpr char member_mark = '\0';

// The member that `piece` names when it is a mark.
inline std::optional<std::string_view> marked_member(std::string_view piece) {
    if (piece.empty() || piece.front() != member_mark) {
        return std::nullopt;
    }
    return piece.substr(1);
}

// Reads the records of the binary open as fd; `name` is the binary as
// messages show it. A section's bytes are checked against the file's size
// (a member's) and the bounds before they are read, and handed on section
// by section. Returns the bytes of the record sections read, which the
// bounds count. Throws not_elf_error for a file that is neither ELF nor an
// archive, records_too_large, or binary_error for an ELF file or archive
// that is truncated or damaged or cannot be read, or a thin archive;
// messages about a member name it as marks do. Members that are not ELF
// are passed over.
std::uint64_t read_records(int fd, const std::string &name, const record_sink &sink,
                           const record_bounds &bounds = file_record_bounds);

} // namespace snag_tools
