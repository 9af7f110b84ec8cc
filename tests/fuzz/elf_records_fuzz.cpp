// SPDX-License-Identifier: MIT
// snag-code's reader of binaries on any bytes: a truncated or damaged ELF
// file is refused with a reason, never a crash; and every record that parses
// reads back the same from the record that snag-gen would write for it.
#include "elf_records.h"
#include "embedded_record.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::vector<std::string> records;
    try {
        records = description_records_in_image(
            std::string(reinterpret_cast<const char *>(data), size), "input");
    } catch (const binary_error &error) {
        FUZZ_CHECK(std::string(error.what()).rfind("input: ", 0) == 0);
        return 0;
    }
    for (const std::string &record : records) {
        FUZZ_CHECK(!record.empty() && record.find('\0') == std::string::npos);
        try {
            const auto description = description_of_record(record);
            if (description) {
                const auto again = description_of_record(description_record(*description));
                FUZZ_CHECK(again && same(*description, *again));
            }
        } catch (const description_error &) {
        }
    }
    return 0;
}
