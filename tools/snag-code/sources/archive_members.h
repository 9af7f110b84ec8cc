// SPDX-License-Identifier: MIT
// The members of an ar archive, the form of static libraries, found by
// walking their headers from the archive's start. Names come in the GNU and
// System V form (a short name ends in '/', a long one is "/OFFSET" into the
// table of names that the member "//" holds) and in the BSD form ("#1/LENGTH",
// the name ahead of the member's bytes). Each header, size and name is
// checked against the archive before it is used, and only headers and names
// are read here: what is held in memory never grows with what they claim.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace snag_tools {

// The first bytes of an archive, and of a thin one, whose members are
// files of their own that it names.
inline constexpr std::string_view archive_magic = "!<arch>\n";
inline constexpr std::string_view thin_archive_magic = "!<thin>\n";

// Far more members than a static library holds; past them, an archive is
// refused as damaged rather than walked on.
inline constexpr std::size_t max_archive_members = 65536;

// A member's name may have at most 4096 bytes, as a path.
inline constexpr std::size_t max_member_name = 4096;

struct archive_member {
    std::string name;     // as the archive names it
    std::uint64_t offset; // of its bytes in the archive
    std::uint64_t size;
};

// Reads up to size bytes of the archive at offset into `into`, fewer only at
// its end, and returns how many.
using archive_read = std::function<std::size_t(std::uint64_t offset, char *into, std::size_t size)>;

// Whether a file that begins with `start` is an archive, thin or not.
bool starts_archive(std::string_view start);

// A member as messages name it: lib.a(member.o).
std::string member_name(const std::string &archive, std::string_view member);

// Hands each member of the archive of `size` bytes to `member` in order,
// but its index of symbols and its table of names. `name` is the archive as
// messages show it. Throws binary_error for a thin archive and for one that
// is truncated or damaged or has more than max_archive_members members;
// what `member` throws goes on to the caller.
void for_each_member(const archive_read &read, std::uint64_t size, const std::string &name,
                     const std::function<void(const archive_member &)> &member);

} // namespace snag_tools
