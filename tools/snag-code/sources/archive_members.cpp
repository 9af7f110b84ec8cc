// SPDX-License-Identifier: MIT
// A member header is 60 bytes of text: the name (16), the date (12), the
// owner (6), the group (6), the mode (8), the size in decimal (10), and
// "`\n". A member's bytes follow its header and end on an even offset, a
// byte of padding after an odd size.
#include "archive_members.h"

#include "elf_records.h"
#include "shown.h"

#include <algorithm>
#include <cstring>

namespace snag_tools {

namespace {

constexpr std::size_t header_size = 60;
constexpr std::size_t name_field = 16;
constexpr std::size_t size_at = 48;
constexpr std::size_t size_field = 10;
constexpr std::string_view header_end = "`\n";
// Where a BSD archive names a member ahead of its bytes.
constexpr std::string_view bsd_long_name = "#1/";

// The decimal number that the whole of `text` is, or -1.
std::int64_t number_in(std::string_view text) {
    if (text.empty() || text.size() > size_field) {
        return -1;
    }
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return -1;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string_view without_trailing(std::string_view text, char c) {
    while (!text.empty() && text.back() == c) {
        text.remove_suffix(1);
    }
    return text;
}

class archive_walker {
  public:
    archive_walker(const archive_read &read, std::uint64_t size, const std::string &name)
        : read_(read), size_(size), name_(name) {}

    void walk(const std::function<void(const archive_member &)> &member) {
        char magic[archive_magic.size()];
        const std::size_t got = read_(0, magic, sizeof magic);
        const std::string_view start(magic, got);
        if (start == thin_archive_magic) {
            fail("a thin archive, which holds no members but their paths: read those with "
                 "--binary instead");
        }
        if (start != archive_magic) {
            fail("not an ar archive");
        }
        std::size_t members = 0;
        for (std::uint64_t at = archive_magic.size(); at < size_;) {
            if (++members > max_archive_members) {
                fail("damaged archive: more than " + std::to_string(max_archive_members) +
                     " members");
            }
            at = next_member(at, member);
        }
    }

  private:
    [[noreturn]] void fail(const std::string &why) const {
        throw binary_error(shown_file(name_) + ": " + why);
    }

    static std::string member_at(std::uint64_t at) {
        return "the member at byte " + std::to_string(at);
    }

    // Reads the member whose header is at `at`, hands it on unless it is a
    // special one, and returns where the next header begins.
    std::uint64_t next_member(std::uint64_t at,
                              const std::function<void(const archive_member &)> &member) {
        char header[header_size];
        if (size_ - at < header_size || read_(at, header, header_size) != header_size) {
            fail("truncated archive: " + member_at(at) + " has its header cut short");
        }
        if (std::string_view(header + header_size - header_end.size(), header_end.size()) !=
            header_end) {
            fail("damaged archive: no member header at byte " + std::to_string(at));
        }
        const std::int64_t size =
            number_in(without_trailing(std::string_view(header + size_at, size_field), ' '));
        if (size < 0) {
            fail("damaged archive: " + member_at(at) + " has no size in its header");
        }
        archive_member found{{}, at + header_size, static_cast<std::uint64_t>(size)};
        if (found.size > size_ - found.offset) {
            fail("truncated archive: " + member_at(at) + " ends past it");
        }
        // Padded to an even offset, but the last member may go without.
        const std::uint64_t next = found.offset + found.size + (found.size % 2);
        const std::string_view name = without_trailing(std::string_view(header, name_field), ' ');
        if (name == "/" || name == "/SYM64/") {
            return next; // the index of symbols
        }
        if (name == "//") {
            names_offset_ = found.offset;
            names_size_ = found.size;
            return next;
        }
        if (name.substr(0, bsd_long_name.size()) == bsd_long_name) {
            const std::int64_t length = number_in(name.substr(bsd_long_name.size()));
            if (length < 0 || static_cast<std::uint64_t>(length) > found.size) {
                fail("damaged archive: " + member_at(at) + " has a damaged name");
            }
            if (static_cast<std::uint64_t>(length) > max_member_name) {
                fail(longer_name(at));
            }
            found.name = read_name(at, found.offset, static_cast<std::uint64_t>(length));
            found.offset += static_cast<std::uint64_t>(length);
            found.size -= static_cast<std::uint64_t>(length);
            // Padded with NUL bytes by some archivers.
            found.name.resize(without_trailing(found.name, '\0').size());
        } else if (name.size() > 1 && name.front() == '/') {
            found.name = long_name(at, name.substr(1));
        } else {
            // A name without its '/' is a BSD archive's short name.
            found.name = without_trailing(name, '/');
        }
        member(found);
        return next;
    }

    // The name that the GNU and System V forms keep in the table of names,
    // from its offset there to "/\n".
    std::string long_name(std::uint64_t at, std::string_view offset_text) const {
        const std::int64_t offset = number_in(offset_text);
        if (offset < 0) {
            fail("damaged archive: " + member_at(at) + " has a damaged name");
        }
        if (names_size_ == 0) {
            fail("damaged archive: " + member_at(at) +
                 " has a long name, and no table of names precedes it");
        }
        if (static_cast<std::uint64_t>(offset) >= names_size_) {
            fail("damaged archive: " + member_at(at) +
                 " has its name past the end of the table of names");
        }
        const std::uint64_t left = names_size_ - static_cast<std::uint64_t>(offset);
        // The name's bytes, its '/' and the line's end.
        const std::string text = read_name(at, names_offset_ + static_cast<std::uint64_t>(offset),
                                           std::min<std::uint64_t>(left, max_member_name + 2));
        const std::size_t end = text.find('\n');
        if (end == std::string::npos && text.size() == left) {
            fail("damaged archive: " + member_at(at) +
                 " has a name without an end in the table of names");
        }
        std::string_view found(text.data(), std::min(end, text.size()));
        if (!found.empty() && found.back() == '/') {
            found.remove_suffix(1);
        }
        if (end == std::string::npos || found.size() > max_member_name) {
            fail(longer_name(at));
        }
        return std::string(found);
    }

    static std::string longer_name(std::uint64_t at) {
        return "damaged archive: " + member_at(at) + " has a name longer than " +
               std::to_string(max_member_name) + " bytes";
    }

    // The length bytes at offset, which lie in the archive, as a name.
    std::string read_name(std::uint64_t at, std::uint64_t offset, std::uint64_t length) const {
        std::string text(static_cast<std::size_t>(length), '\0');
        if (read_(offset, text.data(), text.size()) != text.size()) {
            fail("truncated archive: " + member_at(at) + " ends past it");
        }
        return text;
    }

    const archive_read &read_;
    std::uint64_t size_;
    const std::string &name_;
    std::uint64_t names_offset_ = 0;
    std::uint64_t names_size_ = 0;
};

} // namespace

bool starts_archive(std::string_view start) {
    return start.substr(0, archive_magic.size()) == archive_magic ||
           start.substr(0, thin_archive_magic.size()) == thin_archive_magic;
}

std::string member_name(const std::string &archive, std::string_view member) {
    return archive + "(" + std::string(member) + ")";
}

void for_each_member(const archive_read &read, std::uint64_t size, const std::string &name,
                     const std::function<void(const archive_member &)> &member) {
    archive_walker(read, size, name).walk(member);
}

} // namespace snag_tools
