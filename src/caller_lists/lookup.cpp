// SPDX-License-Identifier: MIT
// snag_right and snag_right_r: lookups by whole value range in a list that
// the caller owns. No process-wide state, no translator, no fallback text.
#include <snag.h>

#include <cstdint>
#include <cstring>

namespace {

// base <= code < base + count, without forming base + count: near the ends of
// the 64-bit range that sum overflows. Once base <= code, the unsigned
// difference is exact.
bool covers(const error_table &table, error_code code, std::uint64_t &entry) {
    if (table.count <= 0 || code < table.base) {
        return false;
    }
    entry = static_cast<std::uint64_t>(code) - static_cast<std::uint64_t>(table.base);
    return entry < static_cast<std::uint64_t>(table.count);
}

// The first table in list order that covers the code answers it.
const char *text_covering(const et_list *list, error_code code) {
    for (; list != nullptr; list = list->next) {
        if (std::uint64_t entry = 0; covers(*list->table, code, entry)) {
            return list->table->messages[entry];
        }
    }
    return nullptr;
}

} // namespace

const char *snag_right(const et_list *list, error_code code) {
    return text_covering(list, code);
}

char *snag_right_r(const et_list *list, error_code code, char *buffer, std::size_t length) {
    // With no room for the terminator nothing can be copied.
    if (length == 0) {
        return nullptr;
    }
    const char *text = text_covering(list, code);
    if (text == nullptr) {
        return nullptr;
    }
    // strncpy zero-fills the rest of the buffer; the last byte is always the
    // terminator, so a long text is cut to length - 1 characters.
    std::strncpy(buffer, text, length);
    buffer[length - 1] = '\0';
    return buffer;
}
