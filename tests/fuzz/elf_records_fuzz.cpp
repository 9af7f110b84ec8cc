// SPDX-License-Identifier: MIT
// snag-code's reader of binaries on any bytes, through a descriptor as it
// reads every file: a truncated or damaged ELF file or archive is refused
// with a reason, never a crash; the bounds hold, over all the members of an
// archive; each member is named in its mark and its messages; and every
// record that parses reads back the same from the record that snag-gen
// would write for it.
// Each input is read three times: as it is; with bounds small enough for
// any input to reach; and with a gigabyte of hole after it, into which its
// section headers may point, as a sparse file's do.
#include "elf_records.h"
#include "embedded_record.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace snag_tools;

bool same(const table_description &a, const table_description &b) {
    if (a.table != b.table || a.base != b.base || a.prefix != b.prefix ||
        a.entries.size() != b.entries.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.entries.size(); ++i) {
        if (a.entries[i].identifier != b.entries[i].identifier ||
            a.entries[i].text != b.entries[i].text) {
            return false;
        }
    }
    return true;
}

void check_record(std::string_view record) {
    FUZZ_CHECK(!record.empty() && record.find('\0') == std::string_view::npos);
    try {
        const auto description = description_of_record(record);
        if (description) {
            const auto again = description_of_record(description_record(*description));
            FUZZ_CHECK(again && same(*description, *again));
        }
    } catch (const description_error &) {
    }
}

// The file's descriptor, closed with the object.
class memory_file {
  public:
    memory_file(const std::uint8_t *data, std::size_t size, off_t hole) {
        fd_ = memfd_create("input", MFD_CLOEXEC);
        FUZZ_CHECK(fd_ >= 0);
        for (std::size_t done = 0; done < size;) {
            const ssize_t wrote = write(fd_, data + done, size - done);
            FUZZ_CHECK(wrote > 0);
            done += static_cast<std::size_t>(wrote);
        }
        FUZZ_CHECK(ftruncate(fd_, static_cast<off_t>(size) + hole) == 0);
    }
    ~memory_file() { close(fd_); }
    memory_file(const memory_file &) = delete;
    memory_file &operator=(const memory_file &) = delete;
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

void read_with(const std::uint8_t *data, std::size_t size, off_t hole,
               const record_bounds &bounds) {
    const memory_file file(data, size, hole);
    std::uint64_t bytes = 0;
    bool answered = false;
    const record_sink sink{[&](std::string_view record) {
                               if (const auto member = marked_member(record)) {
                                   FUZZ_CHECK(member->rfind("input(", 0) == 0 &&
                                              member->back() == ')');
                                   return;
                               }
                               bytes += record.size();
                               FUZZ_CHECK(bytes <= bounds.max_bytes);
                               check_record(record);
                           },
                           [&] { answered = true; }};
    try {
        FUZZ_CHECK(read_records(file.fd(), "input", sink, bounds) <= bounds.max_bytes);
    } catch (const binary_error &error) {
        const std::string message = error.what();
        FUZZ_CHECK(message.rfind("input: ", 0) == 0 || message.rfind("input(", 0) == 0);
    }
    // Even an empty file is read once to find so.
    FUZZ_CHECK(answered);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    read_with(data, size, 0, file_record_bounds);
    read_with(data, size, 0, {64, 2});
    read_with(data, size, off_t{1} << 30, {std::uint64_t{1} << 20, 64});
    return 0;
}
