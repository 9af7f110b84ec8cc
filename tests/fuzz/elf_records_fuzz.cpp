// SPDX-License-Identifier: MIT
// snag-code's reader of binaries on any bytes, through a descriptor as it
// reads every file: a truncated or damaged ELF file or archive is refused
// with a reason, never a crash; the bounds hold, over all the members of an
// archive; each member is named in its mark and its messages; and every
// record that parses reads back the same, help included, from the record
// that snag-gen would write for it.
// Each input is read three times: as it is; with bounds small enough for
// any input to reach; and with a gigabyte of hole after it, into which its
// section headers may point, as a sparse file's do.
#include "elf_records.h"
#include "embedded_record.h"
#include "fuzz_check.h"
#include "memory_file.h"
#include "same_description.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace {

using namespace snag_tools;

void check_record(std::string_view record) {
    FUZZ_CHECK(!record.empty() && record.find('\0') == std::string_view::npos);
    try {
        const auto description = description_of_record(record);
        if (description) {
            const auto again = description_of_record(description_record(*description));
            FUZZ_CHECK(again && snag_fuzz::same_description(*description, *again));
        }
    } catch (const description_error &) {
    }
}

void read_with(const std::uint8_t *data, std::size_t size, off_t hole,
               const record_bounds &bounds) {
    const snag_test::memory_file file("input",
                                      std::string_view(reinterpret_cast<const char *>(data), size),
                                      static_cast<off_t>(size) + hole);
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
